// The dialog base on a small probe effect, against a host in memory: the modal run that survives hiding, the OK
// template with its hidden dialog and busy cursor, the close paths that all store the last-used values once, the
// channel buttons, help, and the cases in which nothing is shown.
#include "ContractHost.h"
#include "IniFile.h"
#include "ModalAnswer.h"
#include "QtPrompts.h"
#include "ShellOpen.h"
#include "TDialogPublicFilter.h"
#include "TPresetManagerPro.h"
#include "TestFolder.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace velmor;
using namespace velmor::filters;
using velmor::filters::test::ContractHost;
using velmor::test::whenModal;

class ProbeDialog : public TDialogPublicFilter {
public:
    // A probe effect with one value box, the three channel buttons bound to two groups, a preset
    // manager, OK and help. As the tests below show, the identity's second text is the progress
    // caption, 1001 names the help page and Probe the stored section.
    ProbeDialog() {
        setIdentity({QStringLiteral("探测"), QStringLiteral("探测中"), 1001, QStringLiteral("Probe")});
        value = new QLineEdit(QStringLiteral("7"), this);
        value->setObjectName("Value");
        leftGroup = new QGroupBox(this);
        rightGroup = new QGroupBox(this);
        both = new QRadioButton(QStringLiteral("双声道(&B)"), this);
        both->setObjectName("RdoBtnBothChannel");
        both->setChecked(true);
        left = new QRadioButton(QStringLiteral("左声道(&L)"), this);
        left->setObjectName("RdoBtnLeftChannel");
        right = new QRadioButton(QStringLiteral("右声道(&R)"), this);
        right->setObjectName("RdoBtnRightChannel");
        bindChannelGroup(both, left, right, leftGroup, rightGroup);
        PresetManagerPro = new TPresetManagerPro(prompts(), this);
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName("ButtonOK");
        connect(ok, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
        auto* help = new QPushButton(QStringLiteral("帮助"), this);
        help->setObjectName("ButtonHelp");
        connect(help, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    }

    // The text bad is refused with a parameter error. Anything else runs the effect, which flips
    // bit 0 of the first byte of each block walkSelection hands over and checks that the dialog
    // stayed hidden under a busy cursor. closeAfterOk follows on both paths, yet after the refusal
    // the run still ends prCancelled with one store.
    void ButtonOKClick() {
        if (value->text() == "bad") {
            showParameterError(QStringLiteral("数值无效"));
        } else {
            runEffect([this] {
                return walkSelection(link(), [this](uint8_t* p, uint32_t) {
                    hiddenWhileRunning = hiddenWhileRunning && !isVisible();
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    busyWhileRunning = busyWhileRunning && cursor && cursor->shape() == Qt::BusyCursor;
                    p[0] ^= 1;
                });
            });
        }
        closeAfterOk();
    }
    // An empty stored value leaves the box's initial 7.
    void ApplyDefaults() override {
        if (const QString v = PresetManagerPro->GetItemDefaultValue(1); !v.isEmpty()) value->setText(v);
    }
    // Counts each call so the tests can check one store per close. The stored item holds only the
    // typed text.
    void StoreDefaults() override {
        ++stored;
        PresetManagerPro->ClearItemDefault();
        PresetManagerPro->AddItemDefaultValue(value->text());
        PresetManagerPro->CommitItemDefault();
    }

    QLineEdit* value;
    QGroupBox *leftGroup, *rightGroup;
    QRadioButton *both, *left, *right;
    int stored = 0;
    bool hiddenWhileRunning = true, busyWhileRunning = true;
};

class DialogBase : public ::testing::Test {
protected:
    // progressProc is static and reaches a host only through ContractHost::current, so it is set
    // before any run. The PlugIn folder holds the ini file and the help pages.
    DialogBase() {
        ContractHost::current = &host;
        std::filesystem::create_directory(folder / "PlugIn");
    }

    // The same host is passed as the document's owner and as the context that hostProc casts back.
    int32_t execute(ProbeDialog& dialog) {
        return dialog.Execute(&ContractHost::progressProc, &host.doc, &host, &ContractHost::hostProc,
                              folder.str("velmor"));
    }
    bool servicesUsed() const { return !host.services.empty(); }

    velmor::test::TestFolder folder{"dialog"};
    // 400 zero bytes, stereo 16-bit, in memory because no window size is given.
    ContractHost host{std::vector<uint8_t>(400, 0), 2, 16};
};

// After OK the first byte reads 1. The progress starts with reset and the caption being shown, and
// ends with hide. The override cursor is gone afterwards.
TEST_F(DialogBase, OkRunsTheEffectHiddenAndBusyThenCloses) {
    ProbeDialog dialog;
    whenModal([](QWidget* w) { w->findChild<QPushButton*>("ButtonOK")->click(); });
    EXPECT_EQ(execute(dialog), prOK);
    EXPECT_TRUE(dialog.hiddenWhileRunning);
    EXPECT_TRUE(dialog.busyWhileRunning);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(host.data()[0], 1);
    EXPECT_EQ(host.progress.front(), "reset");
    EXPECT_EQ(host.progress[1], "show 探测中");
    EXPECT_EQ(host.progress.back(), "hide");
    EXPECT_EQ(dialog.stored, 1);
    // The whole data was selected for the effect.
    EXPECT_EQ(host.doc.Region.SelLength, 400u);
}

TEST_F(DialogBase, EveryCloseStoresTheValuesOnceAndCancels) {
    // Three ways to close: Escape, the close box, and a refused value whose message box is checked
    // and accepted. Each must cancel, store once and make no logged service call.
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> closes = {
        {"escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"close box", [](QWidget* w) { w->close(); }},
        {"refused value",
         [](QWidget* w) {
             w->findChild<QLineEdit*>("Value")->setText("bad");
             whenModal([](QWidget* box) {
                 EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), "数值无效");
                 EXPECT_EQ(box->windowTitle(), "错误");
                 qobject_cast<QMessageBox*>(box)->accept();
             });
             w->findChild<QPushButton*>("ButtonOK")->click();
         }},
    };
    for (const auto& [what, close] : closes) {
        SCOPED_TRACE(what);
        host.services.clear();
        ProbeDialog dialog;
        whenModal(close);
        EXPECT_EQ(execute(dialog), prCancelled);
        EXPECT_EQ(dialog.stored, 1);
        // hsProcessMessages is counted rather than logged, so pumping messages does not make
        // services non-empty.
        EXPECT_FALSE(servicesUsed()) << "nothing recorded";
    }
    // The last close stored what was typed.
    EXPECT_EQ(IniFile(folder.str("PlugIn/VelmorFilter1.ini")).readString("Probe", "ItemDefault", ""), "bad");
}

TEST_F(DialogBase, NothingShowsForAnEmptyOrUnsoundDocument) {
    // A document of no bytes cancels. A BlockAlign of 3, where stereo 16-bit has 4, fails. Neither
    // stores values or sends a progress command, and current is switched before each run.
    ContractHost empty{{}, 2, 16};
    ContractHost::current = &empty;
    ProbeDialog dialog;
    EXPECT_EQ(
        dialog.Execute(&ContractHost::progressProc, &empty.doc, &empty, &ContractHost::hostProc, folder.str("velmor")),
        prCancelled);
    host.doc.Format.BlockAlign = 3;
    ContractHost::current = &host;
    EXPECT_EQ(execute(dialog), prFailed);
    EXPECT_EQ(dialog.stored, 0);
    EXPECT_TRUE(empty.progress.empty() && host.progress.empty());
}

TEST_F(DialogBase, ChannelButtonsFollowTheDocument) {
    // A 40-byte document of one and then two channels. Left and right are enabled only with two
    // channels, and each choice enables only its own group.
    for (const uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        ContractHost doc{std::vector<uint8_t>(40, 0), channels, 16};
        ContractHost::current = &doc;
        ProbeDialog dialog;
        whenModal([&](QWidget*) {
            EXPECT_EQ(dialog.left->isEnabled(), channels == 2);
            EXPECT_EQ(dialog.right->isEnabled(), channels == 2);
            if (channels == 2) {
                dialog.left->click();
                EXPECT_TRUE(dialog.leftGroup->isEnabled());
                EXPECT_FALSE(dialog.rightGroup->isEnabled());
                dialog.right->click();
                EXPECT_FALSE(dialog.leftGroup->isEnabled());
                EXPECT_TRUE(dialog.rightGroup->isEnabled());
            }
            dialog.reject();
        });
        dialog.Execute(&ContractHost::progressProc, &doc.doc, &doc, &ContractHost::hostProc, folder.str("velmor"));
    }
}

TEST_F(DialogBase, HelpOpensThePageOfItsContext) {
    QStringList opened;
    // The shell opener is replaced so the help click records its arguments instead of opening
    // anything. It is reset before the checks.
    platform::setShellOpener([&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return true;
    });
    ProbeDialog dialog;
    whenModal([](QWidget* w) {
        w->findChild<QPushButton*>("ButtonHelp")->click();
        qobject_cast<QDialog*>(w)->reject();
    });
    execute(dialog);
    platform::resetShellOpener();
    // Exactly one open, whose argument ends in the page named by the identity number 1001 under
    // the PlugIn help folder.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QString::fromStdString(folder.str("PlugIn/QuilletHelp/1001.html"))))
        << opened[0].toStdString();
}

} // namespace
