// The splash library SPLASH.so: a frameless window with the program's name, a label and a progress bar while the
// program starts (ordinals 1 and 2), and the program's about box (ordinal 3). Each entry catches everything, so no
// exception reaches the program; Result is 1 when the entry did its work. Texts are made on the heap, never as
// QStringLiteral: a literal's data lies in this library and would dangle in any copy kept after it is unloaded.

#include "PluginExports.h"
#include "VelmorSplash.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const char* const kProgramName = "Velmor 2.0.0.5 正式版";
QFrame* splashWindow = nullptr;

QLabel* title(const QString& text, QWidget* parent, int pointSize) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void splashCreate(int32_t, void* data, int32_t size, int32_t* result) noexcept {
    *result = 0;
    try {
        if (!data || size < static_cast<int32_t>(sizeof(TSplashCreateRecord)) || splashWindow) return;
        auto* record = static_cast<TSplashCreateRecord*>(data);
        splashWindow = new QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        splashWindow->setObjectName("SplashWindow");
        splashWindow->setFrameShape(QFrame::Box);
        splashWindow->setStyleSheet("QFrame#SplashWindow { background: #1f3b5a; color: white; }"
                                    "QLabel { color: white; }");
        auto* column = new QVBoxLayout(splashWindow);
        column->setContentsMargins(24, 24, 24, 16);
        column->addWidget(title(QString::fromUtf8(kProgramName), splashWindow, 20));
        column->addWidget(title(QString::fromUtf8("录音与波形编辑"), splashWindow, 11));
        column->addStretch();
        auto* label = new QLabel(splashWindow);
        label->setObjectName("SplashLabel");
        auto* bar = new QProgressBar(splashWindow);
        bar->setObjectName("SplashProgressBar");
        bar->setTextVisible(false);
        bar->setFixedHeight(10);
        column->addWidget(label);
        column->addWidget(bar);
        splashWindow->resize(440, 220);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            splashWindow->move(screen->geometry().center() - splashWindow->rect().center());
        splashWindow->show();
        record->Label = label;
        record->ProgressBar = bar;
        *result = 1;
    } catch (...) { *result = 0; }
}

void splashClose(int32_t, void*, int32_t, int32_t* result) noexcept {
    try {
        delete splashWindow;
        splashWindow = nullptr;
        *result = 1;
    } catch (...) { *result = 0; }
}

void splashAbout(int32_t, void* data, int32_t, int32_t* result) noexcept {
    *result = 0;
    try {
        QDialog box(static_cast<QWidget*>(data));
        box.setObjectName("SplashAbout");
        box.setWindowTitle(QString::fromUtf8("关于"));
        auto* column = new QVBoxLayout(&box);
        column->addWidget(title(QString::fromUtf8(kProgramName), &box, 16));
        column->addWidget(new QLabel(QString::fromUtf8("录音与波形编辑程序"), &box));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
        QPushButton* update = buttons->addButton(QString::fromUtf8("检查新版本"), QDialogButtonBox::ActionRole);
        update->setObjectName("ButtonCheckUpdate");
        bool wantsUpdate = false;
        QObject::connect(update, &QPushButton::clicked, &box, [&box, &wantsUpdate] {
            wantsUpdate = true;
            box.accept();
        });
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        column->addWidget(buttons);
        box.exec();
        *result = wantsUpdate ? 2 : 1;
    } catch (...) { *result = 0; }
}

} // namespace

VLM_PLUGIN_RESOURCES({8000, "Splash"})
VLM_PLUGIN_ENTRIES(splashCreate, splashClose, splashAbout)
