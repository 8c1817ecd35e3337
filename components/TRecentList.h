#pragma once
// The recent-files submenu, kept in section "Recent Files" of the settings file: newest on top, at most Max entries.
// File names keep their spelling and are matched exactly, as the file system matches them. They are stored as their
// bytes (fileNameBytes), so a UTF-8 name reads as before and any other name reopens the same file.

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;

namespace velmor {

class TRecentList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString INIFileName READ iniFileName WRITE setIniFileName)
    Q_PROPERTY(int Max READ max WRITE setMax)
public:
    explicit TRecentList(QObject* owner = nullptr);
    ~TRecentList() override;

    // Empty means the program's settings file (velmor.ini beside the program, or in the per-user settings folder).
    QString iniFileName() const { return iniFileName_; }
    void setIniFileName(const QString& name) { iniFileName_ = name; }
    // The settings file actually used.
    QString effectiveIniFileName() const;

    int max() const { return max_; }
    // At least 1: a list that may hold nothing could never make room for a new entry.
    void setMax(int max) { max_ = qMax(1, max); }

    QMenu* menuItem() const { return menu_; }
    void setMenuItem(QMenu* menu);

    // File names from the top of the menu down.
    QStringList files() const;
    // The menu entries from the top down.
    const QList<QAction*>& entries() const { return entries_; }

    void Add(const QString& fileName);
    // Adds the stored names, key "0" ending on top. Save and Clear return false when the settings file could not be
    // written; nothing is shown.
    void Load();
    bool Save() const;
    bool Clear();
    void ItemClick(QAction* item);

    static const char* const kSection;

signals:
    void OnItemClick(QObject* list, const QString& fileName);

private:
    void removeLast();
    void placeOnTop(QAction* action);

    QString iniFileName_;
    int max_ = 9;
    QPointer<QMenu> menu_;
    QList<QAction*> entries_;
};

} // namespace velmor
