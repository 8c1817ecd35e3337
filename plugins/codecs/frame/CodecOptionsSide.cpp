/*
 * Builds the side column every codec options dialog shares, then switches it to Chinese on
 * request. BuildCodecOptionsSide creates the preset manager and three buttons as children of the
 * dialog, puts them in a column to the right of the pages with the link widget below, and wires
 * OK, Cancel and Help. The returned record holds raw pointers the dialog owns.
 * TranslateCodecOptionsSide takes that same record afterwards.
 */
#include "CodecOptionsSide.h"

#include "CodecLanguage.h"
#include "TPresetManagerPro.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor::codecs {

TCodecOptionsSide BuildCodecOptionsSide(QDialog& dialog, Prompts& prompts, QWidget* pages, QWidget* link) {
    TCodecOptionsSide side;
    // Parented to the dialog, so it is destroyed with the dialog and the record never frees it.
    side.Presets = new TPresetManagerPro(prompts, &dialog);
    side.Presets->setObjectName("PresetManagerPro");
    side.Presets->setTitle(QStringLiteral("Presets"));
    side.Presets->setMinimumWidth(180); // room for its three buttons side by side
    side.OK = new QPushButton(QStringLiteral("OK"), &dialog);
    side.OK->setObjectName("ButtonOK");
    // As the default button, OK is what Enter presses in the dialog.
    side.OK->setDefault(true);
    side.Cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    side.Cancel->setObjectName("ButtonCancel");
    side.Help = new QPushButton(QStringLiteral("Help"), &dialog);
    side.Help->setObjectName("ButtonHelp");
    auto* column = new QVBoxLayout;
    // Stretch 1 lets the presets take the spare height while the three buttons keep their natural
    // size.
    column->addWidget(side.Presets, 1);
    column->addWidget(side.OK);
    column->addWidget(side.Cancel);
    column->addWidget(side.Help);
    auto* top = new QHBoxLayout;
    top->addWidget(pages, 1);
    top->addLayout(column);
    // Passing the dialog installs this as its top layout, which reparents pages and link to the
    // dialog.
    auto* form = new QVBoxLayout(&dialog);
    form->addLayout(top);
    form->addWidget(link);
    QObject::connect(side.OK, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(side.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The dialog is the connection's context object, so the captured reference is never used after
    // the dialog is gone.
    QObject::connect(side.Help, &QPushButton::clicked, &dialog, [&dialog] { ShowCodecHelp(&dialog); });
    return side;
}

void TranslateCodecOptionsSide(QDialog& dialog, const TCodecOptionsSide& side, const QString& title) {
    // The font goes first so the Chinese texts set below are measured in it.
    ApplyChineseFont(&dialog);
    dialog.setWindowTitle(title);
    // Switches the preset manager's own texts; the title is set separately on the next line.
    side.Presets->setLanguage(TPresetManagerPro::Chinese);
    side.Presets->setTitle(QStringLiteral("预选"));
    side.OK->setText(QStringLiteral("确定"));
    side.Cancel->setText(QStringLiteral("取消"));
    side.Help->setText(QStringLiteral("帮助"));
}

} // namespace velmor::codecs
