/*
 * Builds a plug-in's about box by hand: four plain-text labels and a sunken rule, stacked top to
 * bottom by SetTexts and sized to the widest of the first three labels. ShowAbout fills the box
 * and runs it modally. Register installs a handler that makes a fresh box for each request. Any
 * mouse press on the dialog or on one of its labels, and any key press, goes through FormClick,
 * which accepts the dialog and so ends exec.
 */
#include "TDlgHostProcAbout.h"

#include "HostAbout.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace velmor {

namespace {

constexpr int kLeft = 16;

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text, so markup sent by a plug-in, such as bold tags, is shown literally rather than
    // rendered.
    label->setTextFormat(Qt::PlainText); // the texts come from the plug-in
    return label;
}

} // namespace

TDlgHostProcAbout::TDlgHostProcAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      LBAboutName(makeLabel(this, "LBAboutName")), LBAboutVersion(makeLabel(this, "LBAboutVersion")),
      LBAboutCopyright(makeLabel(this, "LBAboutCopyright")), Bevel1(new QFrame(this)),
      LBAboutComment(makeLabel(this, "LBAboutComment")) {
    setObjectName(QStringLiteral("DlgHostProcAbout"));
    setWindowTitle(QStringLiteral("About PlugIn"));
    QFont bold = LBAboutName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    LBAboutName->setFont(bold);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    LBAboutComment->setWordWrap(true);
    // The filter sends presses on any of the texts to FormClick as well, so clicking a label also
    // closes the box.
    for (QLabel* label : {LBAboutName, LBAboutVersion, LBAboutCopyright, LBAboutComment})
        label->installEventFilter(this);
}

void TDlgHostProcAbout::SetTexts(const QString& Name, const QString& Version, const QString& Copyright,
                                 const QString& Comment) {
    LBAboutName->setText(Name);
    LBAboutVersion->setText(Version);
    LBAboutCopyright->setText(Copyright);
    LBAboutComment->setText(Comment);
    // The first three labels stack from y 12 with 6 pixels between them. For example, heights 24,
    // 16 and 16 put them at 12, 42 and 64 and leave top at 86, so the rule sits at 88 and the
    // comment at 96.
    int top = 12;
    for (QLabel* label : {LBAboutName, LBAboutVersion, LBAboutCopyright}) {
        label->adjustSize();
        label->move(kLeft, top);
        top += label->height() + 6;
    }
    // The comment gets this width and its wrapped height from heightForWidth, so a long comment
    // makes the box taller, not wider.
    const int w = std::max({LBAboutName->width(), LBAboutVersion->width(), LBAboutCopyright->width()});
    Bevel1->setGeometry(kLeft, top + 2, w, 2);
    LBAboutComment->setGeometry(kLeft, top + 10, w, LBAboutComment->heightForWidth(w));
    // Margins are 16 on the left, 24 on the right and 32 under the comment. With w 200 and the
    // comment ending at 130, the box is 240 by 162.
    setFixedSize(w + kLeft + 24, LBAboutComment->y() + LBAboutComment->height() + 32);
}

void TDlgHostProcAbout::ShowAbout(const QString& Name, const QString& Version, const QString& Copyright,
                                  const QString& Comment) {
    SetTexts(Name, Version, Copyright, Comment);
    exec();
}

void TDlgHostProcAbout::Register() {
    // The box is a local that is destroyed when the handler returns; exec blocks until a click or
    // key closes it.
    SetShowAboutHandler([](const QString& n, const QString& v, const QString& c, const QString& m) {
        TDlgHostProcAbout box(QApplication::activeWindow());
        box.ShowAbout(n, v, c, m);
    });
}

void TDlgHostProcAbout::FormClick() { accept(); }

void TDlgHostProcAbout::mousePressEvent(QMouseEvent*) { FormClick(); }

void TDlgHostProcAbout::keyPressEvent(QKeyEvent*) { FormClick(); }

// Returning true consumes the press, so the label does not go on to handle it after the dialog has
// been accepted.
bool TDlgHostProcAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        FormClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmor
