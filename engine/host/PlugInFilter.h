#pragma once
// Texts made from plug-in descriptions: the open and save dialog filters ("description|masks" pairs joined by "|"),
// the extension masks an I/O entry is chosen by, and the caption of a processing entry's tool button.

#include <QString>
#include <QStringList>

namespace velmor {

// Adds "Description|Masks" to Filter: the whole filter when empty, in front when First, otherwise at the end.
void AddFilterPair(QString& Filter, const QString& Description, const QString& Masks, bool First);

// The extension of the file name with its dot (".mp3"), or empty when the name has none.
QString FileExtension(const QString& FileName);

// True when one of the ";"-separated masks is "*" + Ext, without regard to case. An empty Ext matches none.
bool MasksHoldExtension(const QString& Masks, const QString& Ext);

// The first pair (counted from 0) of the filter whose masks hold Ext, or -1.
int FilterPairOf(const QString& Filter, const QString& Ext);

// The pair (from 0) that saves FileName: Chosen, unless its masks lack the name's extension and exactly one other pair
// holds it.
int SavePairFor(const QString& Filter, int Chosen, const QString& FileName);

// The first "|"-separated field: the description of a chosen filter.
QString FirstFilterField(const QString& Filter);

// The menu caption without a trailing "...".
QString ToolButtonCaption(const QString& MenuCaption);

// The pairs of a filter as file-dialog name filters: "Description (*.a *.b)".
QStringList NameFilters(const QString& Filter);

} // namespace velmor
