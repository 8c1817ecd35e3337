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

int FilterPairOf(const QString& Filter, const QString& Ext) {
    const QStringList fields = Filter.split('|');
    for (qsizetype i = 1; i < fields.size(); i += 2)
        if (MasksHoldExtension(fields[i], Ext)) return int(i / 2);
    return -1;
}

// A name typed with another format's extension is saved in that format rather than refused: with the chosen format
// it could only become a raw copy.
int SavePairFor(const QString& Filter, int Chosen, const QString& FileName) {
    const QString ext = FileExtension(FileName);
    const QStringList fields = Filter.split('|');
    const auto holds = [&](qsizetype pair) {
        return pair >= 0 && 2 * pair + 1 < fields.size() && MasksHoldExtension(fields[2 * pair + 1], ext);
    };
    if (holds(Chosen)) return Chosen;
    int other = -1;
    for (qsizetype pair = 0; 2 * pair + 1 < fields.size(); ++pair) {
        if (!holds(pair)) continue;
        if (other >= 0) return Chosen;
        other = int(pair);
    }
    return other >= 0 ? other : Chosen;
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
