/*
 * Turns TMPCEncodeOptions to and from a list of 31 texts, one per stored position. A single table
 * gives each position's kind and the member it maps to. WriteOptions walks the table in order, and
 * ReadOptions walks it by 1-based position, so both keep the same order.
 */
#include "MpcOptions.h"

namespace velmor::brannock {

namespace {

// One stored field: its position is its place in the table.
struct Field {
    // Only the pointer that matches kind is set; the other pointers stay null.
    enum Kind { Int, Number, Flag, Text } kind;
    int TMPCEncodeOptions::*i = nullptr;
    double TMPCEncodeOptions::*d = nullptr;
    bool TMPCEncodeOptions::*b = nullptr;
    std::string TTag::*t = nullptr;
};

// Aggregate order is kind, i, d, b, t, so each maker leaves the earlier pointers null to reach its
// own.
constexpr Field I(int TMPCEncodeOptions::*m) { return {Field::Int, m}; }
constexpr Field D(double TMPCEncodeOptions::*m) { return {Field::Number, nullptr, m}; }
constexpr Field B(bool TMPCEncodeOptions::*m) { return {Field::Flag, nullptr, nullptr, m}; }
constexpr Field T(std::string TTag::*m) { return {Field::Text, nullptr, nullptr, nullptr, m}; }

using O = TMPCEncodeOptions;
// The entry order is the stored position order; moving an entry changes what existing stored files
// mean.
const Field kFields[kEncodePositions] = {
    I(&O::Profile),    I(&O::Quality),     D(&O::NMT),
    D(&O::TMN),        D(&O::PNS),         B(&O::EnableMaskingThresholds),
    I(&O::Bandwidth),  D(&O::MinSMR),      I(&O::LTQType),
    I(&O::LTQRollOff), D(&O::LTQGain),     D(&O::LTQMax),
    I(&O::LTQVar),     I(&O::TmpMask),     B(&O::EnableATHBandwidth),
    I(&O::MS),         I(&O::ANS),         I(&O::CVD),
    D(&O::ShortThr),   D(&O::TransDet),    I(&O::MinVal),
    B(&O::XLevel),     B(&O::EnableStuff), B(&O::UseTag),
    T(&TTag::Title),   T(&TTag::Artist),   T(&TTag::Album),
    T(&TTag::Year),    T(&TTag::Track),    T(&TTag::Comment),
    T(&TTag::Genre),
};

} // namespace

// Calls add once per field, 31 times, in table order; text fields come from the options' tag.
void WriteOptions(const TMPCEncodeOptions& o, const std::function<void(const QString&)>& add) {
    for (const Field& f : kFields) {
        switch (f.kind) {
        case Field::Int:
            add(QString::number(o.*f.i));
            break;
        case Field::Number:
            add(QString::fromStdString(NumberText(o.*f.d)));
            break;
        case Field::Flag:
            add(o.*f.b ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case Field::Text:
            add(QString::fromStdString(o.Tag.*f.t));
            break;
        }
    }
}

void ReadOptions(TMPCEncodeOptions& o, const std::function<QString(int position)>& value) {
    // Defaults come from a default-built options object, so unreadable numbers and flags fall back
    // per field.
    const TMPCEncodeOptions defaults;
    for (int p = 1; p <= kEncodePositions; ++p) {
        const Field& f = kFields[p - 1];
        const QString text = value(p);
        bool ok = false;
        switch (f.kind) {
        case Field::Int: {
            const int v = text.trimmed().toInt(&ok);
            o.*f.i = ok ? v : defaults.*f.i;
            break;
        }
        case Field::Number: {
            const double v = text.trimmed().toDouble(&ok); // "." whatever the locale
            o.*f.d = ok ? v : defaults.*f.d;
            break;
        }
        case Field::Flag:
            // Only exactly "1" or "0" is taken; " 1" or "true" gives the default.
            o.*f.b = text == "1" ? true : text == "0" ? false : defaults.*f.b;
            break;
        case Field::Text:
            // Text has no default: a missing position becomes an empty string.
            o.Tag.*f.t = text.toStdString();
            break;
        }
    }
}

} // namespace velmor::brannock
