/*
 * Builds the 系统信息 dialog from two row tables and refills its values from the owned SystemFacts on
 * every show. Each row becomes a caption label and a value label whose object name is the row's
 * value string. FormShow looks each name up through label() and writes the text that
 * systemInfoTexts computed for it, skipping names that no label carries. Help emits helpRequested
 * with kHelpContext; Close accepts the dialog.
 */
#include "TDlgSysInfo.h"

#include "SysInfoTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <span>

namespace velmor {

namespace {

// The value string must equal a key produced by systemInfoTexts, or that label keeps its design
// text.
struct Row {
    const char* caption;
    const char* value;
    const char* design; // the text before the dialog is first filled
};

// clang-format off
const Row kProcessorRows[] = {
    {"名称:", "LBCPUName", ""}, {"制造商:", "LBVendor", ""}, {"标识:", "LBCPUIDT", ""},
    {"主频:", "LBSpeed", ""}, {"Family:", "LBFamily", ""}, {"Modal:", "LBMode", ""},
    {"Stepping:", "LBStepping", ""}, {"基本特性:", "LBFeature", ""}, {"扩展特性:", "LBExtendFeature", ""},
    {"支持 MMX:", "LBMMX", "否"}, {"支持 3D Now!:", "LB3DNOW", "否"}, {"支持 SSE:", "LBKNI", "否"},
    {"支持64位模式:", "LB64Bit", "否"}, {"支持超线程:", "LBHyperThreading", "否"},
    {"物理 CPU 数量:", "LBPhysicalCPUCount", "1"}, {"逻辑 CPU 数量:", "LBLogicalCPUCount", "1"},
};
const Row kMemoryRows[] = {
    {"物理内存:", "LBMemory", ""}, {"空闲物理内存:", "LBFree", ""}, {"交换文件大小:", "LBSwapFileSize", ""},
};
// clang-format on

} // namespace

TDlgSysInfo::TDlgSysInfo(std::unique_ptr<SystemFacts> facts, QWidget* parent)
    : QDialog(parent), facts_(std::move(facts)) {
    setObjectName("DlgSysInfo");
    setWindowTitle("系统信息");
    auto* layout = new QVBoxLayout(this);
    // Each call adds its own grid, so captions line up only within the processor group or within
    // the memory group.
    auto addRows = [this, layout](std::span<const Row> rows) {
        auto* grid = new QGridLayout;
        int at = 0;
        for (const Row& row : rows) {
            grid->addWidget(new QLabel(row.caption, this), at, 0);
            auto* value = new QLabel(row.design, this);
            value->setObjectName(row.value);
            // Plain text keeps strings read from the machine, such as the brand name, from being
            // taken as rich text.
            value->setTextFormat(Qt::PlainText);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(value, at++, 1);
        }
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
    };
    addRows(kProcessorRows);
    addRows(kMemoryRows);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonClose = new QPushButton("关闭", this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonHelp = new QPushButton("帮助", this);
    ButtonHelp->setObjectName("ButtonHelp");
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpContext); });
}

QLabel* TDlgSysInfo::label(const char* name) const { return findChild<QLabel*>(name); }

// Filling before the base handler puts the texts in place before the window appears, and each
// reopening computes them again.
void TDlgSysInfo::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void TDlgSysInfo::FormShow() {
    for (const auto& [name, text] : systemInfoTexts(*facts_))
        if (QLabel* value = label(name.c_str())) value->setText(QString::fromStdString(text));
}

} // namespace velmor
