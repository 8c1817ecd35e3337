#pragma once
// The image lists of the main window's command groups. For each group: the plain list "ImageListD<group>", the dual
// list "DualImageList<group>" (disabled look from the plain list) and the disabled list "DisabledImageList<group>"
// (built from the plain list). Tool bars and menus take a group's dual list as their images and its disabled list as
// their disabled images.

#include <QObject>
#include <QStringList>

namespace velmor {

class TImageList;
class TDualImageList;
class TDisabledImageList;

class TDataModules : public QObject {
    Q_OBJECT
public:
    explicit TDataModules(QObject* owner = nullptr);
    ~TDataModules() override;

    static const QStringList& groups();

    TImageList* plainList(const QString& group) const;
    TDualImageList* dualList(const QString& group) const;
    TDisabledImageList* disabledList(const QString& group) const;

    TImageList* ImageListProjectImage;
    TImageList* ImageListEmpty;
    TImageList* ImageListMainMenu;

private:
    void addGroup(const QString& group);
};

// The one data module while the main window lives; null otherwise.
extern TDataModules* DataModules;

} // namespace velmor
