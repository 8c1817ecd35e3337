// The recording dialog as the program makes it (with its voice, schedule, cue and CD bands, here on a machine without
// a drive) offscreen at the DPI ctest gives it (QT_FONT_DPI, with Qt's scaling on or off) on the screen a user of that
// DPI has (the offscreen screen CMake describes): in Chinese, with PulseAudio's long port names and a large free-space
// figure, every text must fit the widget that shows it and the simple layout must fit the screen.

#include "LockedFakeWaveBackend.h"
#include "NoCdDrive.h"
#include "PulsePortsCard.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompts.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TOptions.h"
#include "TPowerMeter.h"
#include "TRecordExtras.h"
#include "TestFolder.h"
#include "TestOptions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace velmor;

namespace {

QString shown(const QString& text) {
    QString s = text;
    return s.remove(QRegularExpression("&(?!&)"));
}

QString where(const QWidget* w) {
    QStringList names;
    for (; w; w = w->parentWidget())
        if (!w->objectName().isEmpty()) names.prepend(w->objectName());
    return names.join('/');
}

// The lines a word-wrapping label breaks its text into at its width: each must be no wider than the label, and all
// of them no taller.
bool wrappedFits(const QLabel& label, QString& why) {
    const QRect room = label.contentsRect();
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    why = QString("%1 x %2 in %3 x %4").arg(widest).arg(height).arg(room.width()).arg(room.height());
    return widest <= room.width() && height <= room.height() + 0.5;
}

// Where a check box, radio button or push button puts its text; nothing for any other widget.
std::optional<QStyle::SubElement> buttonContents(const QWidget* w) {
    if (qobject_cast<const QCheckBox*>(w)) return QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(w)) return QStyle::SE_RadioButtonContents;
    if (qobject_cast<const QPushButton*>(w)) return QStyle::SE_PushButtonContents;
    return std::nullopt;
}

// Every text of the shown widgets in root against the room its widget has; one line per text that does not fit.
QStringList clippedTexts(QWidget& root) {
    QStringList clipped;
    auto check = [&](const QWidget* w, const QString& text, int needW, int needH, int hasW, int hasH) {
        if (needW > hasW || needH > hasH)
            clipped << QString("%1 \"%2\": needs %3 x %4, has %5 x %6")
                           .arg(where(w), text)
                           .arg(needW)
                           .arg(needH)
                           .arg(hasW)
                           .arg(hasH);
    };
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root)) continue;
        const QFontMetrics fm = w->fontMetrics();
        QStyle* style = w->style();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            if (label->wordWrap()) {
                QString why;
                if (!wrappedFits(*label, why))
                    clipped << QString("%1 \"%2\": wrapped %3").arg(where(w), label->text(), why);
                continue;
            }
            const QString text = shown(label->text());
            check(w, text, fm.horizontalAdvance(text), fm.height(), label->contentsRect().width(),
                  label->contentsRect().height());
        } else if (const std::optional<QStyle::SubElement> contents = buttonContents(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            QStyleOptionButton o;
            o.initFrom(button);
            const QRect r = style->subElementRect(*contents, &o, button);
            const QString text = shown(button->text());
            check(w, text, fm.horizontalAdvance(text), fm.height(), r.width(), r.height());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
            const QRect r = tool->contentsRect();
            const QString text = shown(tool->text());
            check(w, text, fm.horizontalAdvance(text) + (tool->arrowType() != Qt::NoArrow ? r.height() : 0),
                  fm.height(), r.width(), r.height());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty()) continue;
            QStyleOptionGroupBox o;
            o.initFrom(group);
            o.text = group->title();
            o.textAlignment = group->alignment();
            o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            o.lineWidth = 1;
            // Where the style puts the title, against what of it lies in the box.
            const QRect title = style->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, group);
            const QRect r = title & group->rect();
            check(w, shown(group->title()), title.width(), title.height(), r.width(), r.height());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text().isEmpty() || edit->width() >= edit->sizeHint().width()) continue;
            QStyleOptionFrame o;
            o.initFrom(edit);
            o.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, edit) : 0;
            // The line edit keeps two pixels free on each side of its text.
            const QRect r = style->subElementRect(QStyle::SE_LineEditContents, &o, edit);
            check(w, edit->text(), fm.horizontalAdvance(edit->text()) + 4, fm.height(), r.width(), r.height());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            const int room = list->viewport()->width();
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = list->visualItemRect(list->item(i));
                check(w, list->item(i)->text(), list->sizeHintForColumn(0), r.height(), room, r.height());
            }
        }
    }
    return clipped;
}

// The meter's ruler: its widest label beside the ticks, no two labels over each other, and no label cut at the top or
// the bottom (where the box's edge rows would show the text's white).
QStringList clippedRuler(TPowerMeter& meter) {
    QStringList clipped;
    auto* box = meter.findChild<QWidget*>("fPaintBoxLevelRuller");
    const QFontMetrics fm(TPowerMeter::RulerFont(box->logicalDpiY()));
    const std::vector<int32_t> ticks = TPowerMeter::RulerTicks(meter.Range());
    const int widest = fm.horizontalAdvance(QString("-%1").arg(ticks.back()));
    if (widest > box->width() / 2)
        clipped << QString("ruler labels need %1 beside the ticks, have %2").arg(widest).arg(box->width() / 2);
    const int label = fm.tightBoundingRect("-0123456789").height() + 1;
    if (int(ticks.size()) * label > box->height())
        clipped << QString("%1 ruler labels need %2, have %3")
                       .arg(ticks.size())
                       .arg(int(ticks.size()) * label)
                       .arg(box->height());
    const QImage image = box->grab().toImage();
    for (int y : {0, image.height() - 1})
        for (int x = 0; x < image.width(); ++x)
            if (qBlue(image.pixel(x, y)) > 0xC0) { // the white text; the ground is grey, the ticks yellow
                clipped << QString("ruler label cut at row %1").arg(y);
                break;
            }
    return clipped;
}

class Layout : public ::testing::Test {
protected:
    Layout() {
        environment.set("XDG_CACHE_HOME", folder.str("cache"));
        options.Load();
        dialog = std::make_unique<TDlgRecord>(options, prompts, nullptr, *fake);
        dialog->setExtension(&extras);
        dialog->SetFreeSpaceProbe([](const std::string&) { return std::optional<uint64_t>(uint64_t(1) << 50); });
    }
    ~Layout() override {
        if (dialog->state() != TDlgRecord::State::Idle) {
            dialog->ButtonStopClick();
            QElapsedTimer t;
            t.start();
            while (dialog->state() != TDlgRecord::State::Idle && t.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // Shown and recording, so that the status texts are filled in.
    void showRecording() {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->ButtonReadyClick();
        ASSERT_EQ(dialog->state(), TDlgRecord::State::Ready) << prompts.texts().join('\n').toStdString();
        dialog->ButtonStartClick();
        dialog->TimerRecording->stop();
        dialog->TimerRecordingTimer();
        QCoreApplication::processEvents();
    }
    std::string context() const {
        const QScreen* s = dialog->screen();
        return QString("%1 DPI, device pixel ratio %2, screen %3 x %4, dialog %5 x %6")
            .arg(qEnvironmentVariable("QT_FONT_DPI", "96"))
            .arg(s->devicePixelRatio())
            .arg(s->availableGeometry().width())
            .arg(s->availableGeometry().height())
            .arg(dialog->frameGeometry().width())
            .arg(dialog->frameGeometry().height())
            .toStdString();
    }

    test::TestFolder folder{"record-layout"};
    test::ScopedEnvironment environment;
    TOptions options{test::optionsIn(folder)};
    ScriptedPrompts prompts;
    mixertest::CardLayout card = recorddialogtest::pulsePortsCard();
    mixertest::FakeMixerInstall mixer{card.card};
    std::shared_ptr<platform::wave::LockedFakeWaveBackend> fake =
        std::make_shared<platform::wave::LockedFakeWaveBackend>(1);
    TRecordExtras extras{options, prompts, std::make_unique<recorddialogtest::NoCdDrive>()};
    std::unique_ptr<TDlgRecord> dialog;
};

TEST_F(Layout, SimpleLayoutShowsEveryTextWithoutScrolling) {
    showRecording();
    const QScreen* screen = dialog->screen();
    ASSERT_TRUE(dialog->StaticTextFreeSpace->text().endsWith(": 1099511627776KB"))
        << dialog->StaticTextFreeSpace->text().toStdString();
    EXPECT_TRUE(screen->availableGeometry().contains(dialog->frameGeometry())) << context();
    const QScrollBar* bar = dialog->ScrollBox->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0) << "the bands need " << bar->maximum() << " more pixels; " << context();
    EXPECT_LE(dialog->ScrollBox->widget()->width(), dialog->ScrollBox->viewport()->width())
        << "the bands are cut at the right; " << context();
    EXPECT_EQ(clippedTexts(*dialog).join('\n').toStdString(), "") << context();
    EXPECT_EQ(clippedRuler(*dialog->PowerMeterRecord).join('\n').toStdString(), "") << context();
}

// The full layout with every band open: none is cut at the right, and the dialog's own bands show every text (the
// voice, schedule and cue bands are the extension's to lay out).
TEST_F(Layout, FullLayoutShowsEveryText) {
    showRecording();
    dialog->ButtonUIAdvancedClick();
    for (TJvScrollMaxBand* b : {dialog->BandVoice, dialog->BandSchedule, dialog->BandCueList, dialog->BandAutoControl})
        b->setExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_LE(dialog->ScrollBox->widget()->width(), dialog->ScrollBox->viewport()->width())
        << "the bands are cut at the right; " << context();
    QStringList clipped;
    for (TJvScrollMaxBand* b : {dialog->BandControl, dialog->BandSettings, dialog->BandMethod, dialog->BandAutoControl})
        clipped << clippedTexts(*b);
    EXPECT_EQ(clipped.join('\n').toStdString(), "") << context();
}

} // namespace
