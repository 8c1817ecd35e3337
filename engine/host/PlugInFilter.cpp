#include "PlugInFilter.h"

namespace velmor {

void AddFilterPair(QString& Filter, const QString& Description, const QString& Masks, bool First) {
    const QString pair = Description + '|' + Masks;
    if (Filter.isEmpty())
        Filter = pair;
    else if (First)
        Filter = pair + '|' + Filter;
    else
        Filter = Filter + '|' + pair;
}

QString FileExtension(const QString& FileName) {
    const qsizetype dot = FileName.lastIndexOf('.');
    if (dot < 0 || dot < FileName.lastIndexOf('/')) return {};
    return FileName.mid(dot);
}

// Whole masks only: "contains the extension anywhere" would let ".mp" pick a "*.mp3" entry and an empty extension
// pick the first entry of all.
bool MasksHoldExtension(const QString& Masks, const QString& Ext) {
    if (Ext.size() < 2) return false;
    const QString wanted = '*' + Ext;
    for (const QString& mask : Masks.split(';', Qt::SkipEmptyParts))
        if (mask.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString FirstFilterField(const QString& Filter) { return Filter.section('|', 0, 0); }

QString ToolButtonCaption(const QString& MenuCaption) {
    return MenuCaption.endsWith(QLatin1String("...")) ? MenuCaption.chopped(3) : MenuCaption;
}

QStringList NameFilters(const QString& Filter) {
    QStringList result;
    const QStringList fields = Filter.split('|');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QStringList masks = fields[i + 1].split(';', Qt::SkipEmptyParts);
        result << fields[i] + QStringLiteral(" (") + masks.join(' ') + ')';
    }
    return result;
}

} // namespace velmor
