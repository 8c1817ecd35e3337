/*
 * Edits the four strings of one tool in a modal dialog. All of its widgets are children of the
 * dialog and carry object names that the tests look them up by. Execute copies the caller's
 * strings into the edits, runs the dialog's own event loop, and copies the edits back only on
 * Accepted. The browse handlers go through Prompts for the file picker, the folder picker and the
 * refusal message, so a scripted Prompts can answer them. Prompts is held by reference and must
 * outlive the dialog.
 */
#include "TDlgToolProperties.h"

#include "HelpPages.h"
#include "Prompts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmor {

namespace {

// Auto-default is off on every button, so a focused Browse or Help button never becomes the
// default; Enter in an edit then always presses OK, the one default set in the constructor.
QPushButton* makeButton(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The object name is what findChild looks the edit up by; the 300-pixel minimum keeps a full
// program path readable.
QLineEdit* makeEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(300);
    return e;
}

} // namespace

TDlgToolProperties::TDlgToolProperties(Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(prompts),
      EditMItemCaption(makeEdit("EditMItemCaption", this)), EditExecution(makeEdit("EditExecution", this)),
      EditParameters(makeEdit("EditParameters", this)), EditWorkingDir(makeEdit("EditWorkingDir", this)),
      ButtonBrowseExecution(makeButton("ButtonBrowseExecution", QStringLiteral("浏览"), this)),
      ButtonBrowseWorkingDir(makeButton("ButtonBrowseWorkingDir", QStringLiteral("浏览"), this)),
      ButtonOK(makeButton("ButtonOK", QStringLiteral("确定"), this)),
      ButtonCancel(makeButton("ButtonCancel", QStringLiteral("取消"), this)),
      ButtonHelp(makeButton("ButtonHelp", QStringLiteral("帮助(&H)"), this)) {
    setObjectName(QStringLiteral("DlgToolProperties"));
    setWindowTitle(QStringLiteral("工具项属性"));
    auto* grid = new QGridLayout(this);
    // Row r of this table becomes grid row r, but the browse buttons are placed by hand in rows 1
    // and 3, so reordering the rows here means moving them too; each label's buddy lets its
    // &-letter focus the edit.
    const std::pair<const char*, QLineEdit*> rows[] = {{"菜单标题(&M)：", EditMItemCaption},
                                                       {"运行文件(&E)：", EditExecution},
                                                       {"参数(&P)：", EditParameters},
                                                       {"工作文件夹(&W)：", EditWorkingDir}};
    for (int r = 0; r < 4; ++r) {
        auto* label = new QLabel(QString::fromUtf8(rows[r].first), this);
        label->setBuddy(rows[r].second);
        grid->addWidget(label, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->addWidget(ButtonBrowseExecution, 1, 2);
    grid->addWidget(ButtonBrowseWorkingDir, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonOK, ButtonCancel, ButtonHelp}) buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 3);
    ButtonOK->setDefault(true);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonBrowseExecution, &QPushButton::clicked, this, [this] { ButtonBrowseExecutionClick(); });
    connect(ButtonBrowseWorkingDir, &QPushButton::clicked, this, [this] { ButtonBrowseWorkingDirClick(); });
}

// The edits are refilled on every call, so a dialog reused for a second Execute shows the new
// values and not what the last run left in them.
bool TDlgToolProperties::Execute(QString& Caption, QString& Execution, QString& Parameters, QString& WorkingDir) {
    EditMItemCaption->setText(Caption);
    EditExecution->setText(Execution);
    EditParameters->setText(Parameters);
    EditWorkingDir->setText(WorkingDir);
    EditMItemCaption->setFocus();
    if (exec() != QDialog::Accepted) return false;
    Caption = EditMItemCaption->text();
    Execution = EditExecution->text();
    Parameters = EditParameters->text();
    WorkingDir = EditWorkingDir->text();
    return true;
}

void TDlgToolProperties::ButtonBrowseExecutionClick() {
    FileDialogRequest request;
    request.caption = QStringLiteral("选择工具的运行文件");
    request.filters = {QStringLiteral("所有文件 (*)")};
    // Only an absolute program path gives the picker a starting folder; a bare name would resolve
    // against the current folder, so for one the folder is left unset.
    const QFileInfo current(EditExecution->text());
    if (current.isAbsolute()) request.folder = current.absolutePath();
    const QStringList chosen = prompts_.openFiles(request);
    // An empty list means the picker was cancelled; only the first chosen file is used.
    if (chosen.isEmpty()) return;
    // Programs here carry no extension to tell them: the file must be one the system will run.
    const QFileInfo file(chosen.first());
    // isFile keeps out folders, which can also carry the execute bit.
    if (!file.isFile() || !file.isExecutable()) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("选择的文件不是一个有效的可执行文件！"));
        return;
    }
    // completeBaseName drops only the last suffix, so "my.tool.sh" gives "my.tool"; a name that is
    // all suffix, such as ".profile", has an empty base and keeps its full name.
    EditMItemCaption->setText(file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName());
    EditExecution->setText(file.absoluteFilePath());
    EditWorkingDir->setText(file.absolutePath());
}

void TDlgToolProperties::ButtonBrowseWorkingDirClick() {
    const QString folder = prompts_.chooseFolder(QStringLiteral("选择工具的运行文件夹"), EditWorkingDir->text());
    // An empty answer means the picker was cancelled, and the folder typed so far stays.
    if (!folder.isEmpty()) EditWorkingDir->setText(folder);
}

void TDlgToolProperties::ButtonHelpClick() { showHelpContext(kHelpContext, prompts_); }

} // namespace velmor
