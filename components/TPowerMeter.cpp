/*
 * Draws a two-channel level meter beside a dB ruler, each in a lowered TPaintPanel holding a box
 * that paints a cached image. A level is a magnitude in dB, and a smaller level fills more of the
 * bar from the top down. SetLevels only updates the numbers and the peak and valley marks;
 * DrawLevels then composes the bar images from a colour strip scaled to the box. The range, mark
 * and mode options live in the caller's variables bound through BindOptions, which the context
 * menu reads when it opens and writes when an item is clicked. Layout, run on resize and show,
 * places the panels and rebuilds the strip and the ruler.
 */
#include "TPowerMeter.h"

#include "Rounding.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velmor {

namespace {

// Selectable ranges in dB; menu tags 1 to 5 index this array from 1, and SnapRange maps any other
// value onto it.
constexpr int32_t kRanges[] = {24, 42, 60, 78, 90};
const QColor kBtnShadow(0xA0, 0xA0, 0xA0);

// A client-aligned paint box: it paints everything itself, so nothing is erased before.
class MeterPaintBox : public QWidget {
public:
    using Painter = std::function<void(QPainter&, QWidget&)>;
    MeterPaintBox(QWidget* parent, Painter painter) : QWidget(parent), painter_(std::move(painter)) {
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        painter_(p, *this);
    }

private:
    Painter painter_;
};

// Rows of the colour strip the meter's colours are taken from; the rows between are interpolated.
struct Anchor {
    int32_t row;
    QRgb colour;
};
// Rows must rise strictly, since StripColor walks the anchors in order and divides by the gap
// between neighbours.
constexpr Anchor kAnchors[] = {{0, 0xFF0019},  {5, 0xFF0000},  {10, 0xFF7D00}, {15, 0xFFEC00},
                               {20, 0xE5F307}, {25, 0xB8E711}, {30, 0x8BDA1B}, {40, 0x39C32C},
                               {50, 0x01A936}, {60, 0x019830}, {70, 0x018129}, {77, 0x017023}};

const QString kRulerDigits = QStringLiteral("-0123456789");

// A zero divisor yields 0 instead of dividing; the meter's callers pass range, which SnapRange
// keeps non-zero.
int32_t DivRound(int64_t num, int64_t den) { return den ? int32_t(RoundHalfEvenDiv(num, den)) : 0; }

} // namespace

// Rows from the last anchor on take its colour; below it, each channel is interpolated between the
// two anchors around the row. Row 12 lies between 10 (0xFF7D00) and 15 (0xFFEC00): green is 125 +
// 111·2/5 = 125 + 44.4, which gives 169, so the colour is (255, 169, 0).
QRgb TPowerMeter::StripColor(int32_t row) {
    row = std::clamp(row, 0, kStripRows - 1);
    if (row >= kAnchors[std::size(kAnchors) - 1].row) return qRgb(0x01, 0x70, 0x23);
    size_t i = 0;
    while (kAnchors[i + 1].row <= row) ++i;
    const Anchor& a = kAnchors[i];
    const Anchor& b = kAnchors[i + 1];
    auto mix = [&](int shift) {
        const int from = int((a.colour >> shift) & 0xFF), to = int((b.colour >> shift) & 0xFF);
        return from + DivRound(int64_t(to - from) * (row - a.row), b.row - a.row);
    };
    return qRgb(mix(16), mix(8), mix(0));
}

// Nearest entry of kRanges; on a tie the strict comparison keeps the smaller one, so 33 gives 24
// and 70 gives 78.
int32_t TPowerMeter::SnapRange(int32_t range) {
    int32_t best = kRanges[0];
    for (int32_t r : kRanges)
        if (std::llabs(int64_t(r) - range) < std::llabs(int64_t(best) - range)) best = r;
    return best;
}

// Ticks start at 1 dB and step by range/9: range 60 gives 1, 7 and so on up to 55 (ten ticks),
// range 24 gives 1, 3 up to 23 (twelve).
std::vector<int32_t> TPowerMeter::RulerTicks(int32_t range) {
    range = SnapRange(range);
    std::vector<int32_t> ticks;
    for (int32_t f = 1, s = range / 9; f <= range; f += s) ticks.push_back(f);
    return ticks;
}

// A zero reference gives 0; a value at or below 1e-7 is measured as 1, so silence against a
// reference of 32768 gives about -90.3 dB, not minus infinity.
float TPowerMeter::LevelToDB(float Value, float Reference) {
    if (Reference == 0) return 0;
    if (Value <= 1e-7f) return float(20 * std::log10(1.0L / Reference));
    return float(20 * std::log10((long double)Value / Reference));
}

TPowerMeter::TPowerMeter(QWidget* parent) : QFrame(parent), clock_([] { return std::chrono::steady_clock::now(); }) {
    // Runs once per process as a static's initialiser: where Arial Narrow is missing, Qt uses
    // Liberation Sans Narrow for the ruler font.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"));
        return true;
    }();
    (void)substituted;
    // The children and the menu must exist before Layout, which places the panels and sizes the
    // bar images.
    CreateChildren();
    CreateMenu();
    fDirty = true;
    Layout();
}

TPowerMeter::~TPowerMeter() = default;

void TPowerMeter::CreateChildren() {
    auto make = [this](const char* panelName, const char* boxName, const QColor& colour, const QString& hint,
                       MeterPaintBox::Painter painter, TPaintPanel*& panel, QWidget*& box) {
        // Each box is a child of its panel and is later sized to the panel's insideRect, inside
        // the lowered bevel.
        panel = new TPaintPanel(this);
        panel->setObjectName(QString::fromLatin1(panelName));
        panel->setBevelOuter(TPaintPanel::Bevel::Lowered);
        panel->setColor(colour);
        box = new MeterPaintBox(panel, std::move(painter));
        box->setObjectName(QString::fromLatin1(boxName));
        box->setToolTip(hint);
    };
    make(
        "fPaintPanelLevelRuller", "fPaintBoxLevelRuller", kBtnShadow, QStringLiteral("播放电平标尺，按右键调节"),
        [this](QPainter& p, QWidget& box) { PaintBoxLevelRullerPaint(p, box); }, fPaintPanelLevelRuller,
        fPaintBoxLevelRuller);
    make(
        "fPaintPanelLeftChannel", "fPaintBoxLeftChannel", Qt::black, QStringLiteral("左声道电平表"),
        [this](QPainter& p, QWidget& box) { PaintBar(p, box, fBitmapLeft); }, fPaintPanelLeftChannel,
        fPaintBoxLeftChannel);
    make(
        "fPaintPanelRightChannel", "fPaintBoxRightChannel", Qt::black, QStringLiteral("右声道电平表"),
        [this](QPainter& p, QWidget& box) { PaintBar(p, box, fBitmapRight); }, fPaintPanelRightChannel,
        fPaintBoxRightChannel);
}

void TPowerMeter::CreateMenu() {
    fPPMChannelLevel = new QMenu(this);
    fPPMChannelLevel->setObjectName(QStringLiteral("fPPMChannelLevel"));
    connect(fPPMChannelLevel, &QMenu::aboutToShow, this, &TPowerMeter::PPMChannelLevelPopup);
    auto* ranges = new QActionGroup(this);
    // ExclusiveOptional: at most one range is checked, and a checked one can be unchecked; the
    // checks are set again from the bound range each time the menu opens.
    ranges->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto item = [this](const char* name, const QString& caption, std::function<void()> click) {
        QAction* a = fPPMChannelLevel->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [click = std::move(click)] { click(); });
        return a;
    };
    auto separator = [this](const char* name) {
        fPPMChannelLevel->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    QAction** rangeItems[] = {&fPPMItem24db, &fPPMItem42db, &fPPMItem60db, &fPPMItem78db, &fPPMItem90db};
    const char* rangeNames[] = {"fPPMItem24db", "fPPMItem42db", "fPPMItem60db", "fPPMItem78db", "fPPMItem90db"};
    // The tag is stored in the action's data, so PPMChannelLevelPopup can map each item back to
    // kRanges[tag - 1].
    for (int tag = 1; tag <= 5; ++tag) {
        const QString caption = QStringLiteral("-&%1dB ~ 0dB").arg(kRanges[tag - 1]);
        *rangeItems[tag - 1] = item(rangeNames[tag - 1], caption, [this, tag] { PPMItemRangeClick(tag); });
        (*rangeItems[tag - 1])->setData(tag);
        ranges->addAction(*rangeItems[tag - 1]);
    }
    separator("fPPMItemNH");
    // The peak and valley items flip the bound variables directly; ComposeBar reads them at the
    // next DrawLevels.
    fPPMItemKeepPeak = item("fPPMItemKeepPeak", QStringLiteral("保留峰值(&P)"), [this] { *fKeepPeak = !*fKeepPeak; });
    fPPMItemKeepValley =
        item("fPPMItemKeepValley", QStringLiteral("保留谷值(&V)"), [this] { *fKeepValley = !*fKeepValley; });
    separator("fPPMItemNI");
    fPPMItemDynamic = item("fPPMItemDynamic", QStringLiteral("动态峰/谷值(&D)"), [this] { *fDynamic = true; });
    fPPMItemStatic = item("fPPMItemStatic", QStringLiteral("静态峰/谷值(&S)"), [this] { *fDynamic = false; });
    separator("fPPMItemNK");
    // Goes through SetInstant, so the cached instant_ follows the bound variable.
    fPPMItemInstant = item("fPPMItemInstant", QStringLiteral("即时功率(&I)"), [this] { SetInstant(true); });
    fPPMItemAverage = item("fPPMItemAverage", QStringLiteral("平均功率(&A)"), [this] { SetInstant(false); });
}

// The meter keeps pointers to the caller's variables, so they must outlive it, and menu clicks
// write back into them. Range is snapped in place to a kRanges entry before Layout and Reset use
// it.
void TPowerMeter::BindOptions(int32_t& Range, bool& KeepPeak, bool& KeepValley, bool& Dynamic, bool& Instant) {
    Range = SnapRange(Range);
    fRange = &Range;
    fKeepPeak = &KeepPeak;
    fKeepValley = &KeepValley;
    fDynamic = &Dynamic;
    fInstant = &Instant;
    instant_ = Instant;
    fDirty = true;
    Layout();
    Reset();
}

// Snapped on every read, so a value written into the bound variable from outside still maps to a
// kRanges entry.
int32_t TPowerMeter::Range() const { return SnapRange(*fRange); }

void TPowerMeter::SetInstant(bool value) {
    *fInstant = value;
    instant_ = value;
}

// Eight points at the given dpi: 96 dpi gives 96·8/72 = 10.67, so 11 px.
QFont TPowerMeter::RulerFont(int dpi) {
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPixelSize(int(RoundHalfEven(dpi * 8.0L / 72)));
    return font;
}

// The height the whole meter needs for each label to get its ink height plus 2 px; the meter's
// height minus the ruler box's height covers the frames and margins. Ten labels with 8 px of ink
// need 100 px plus that difference.
int TPowerMeter::RulerFitHeight() const {
    const QFontMetrics metrics(RulerFont(fPaintBoxLevelRuller->logicalDpiY()));
    const int labels = int(RulerTicks(Range()).size());
    return labels * (metrics.tightBoundingRect(kRulerDigits).height() + 2) + height() - fPaintBoxLevelRuller->height();
}

void TPowerMeter::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Layout();
}

void TPowerMeter::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    Layout();
}

void TPowerMeter::contextMenuEvent(QContextMenuEvent* event) { fPPMChannelLevel->popup(event->globalPos()); }

void TPowerMeter::Layout() {
    const int w = width(), h = height();
    // Splits the width into thirds of t = (w-2)/3 and bars of a = t·9/10, rounded down; w = 92
    // gives t = 30 and a = 27, so the ruler spans 2 to 36 and the bars 36 to 63 and 63 to 90.
    const int t = (w - 2) / 3, a = t * 9 / 10;
    const int top = 2, height = std::max(0, h - 4);
    auto place = [height](TPaintPanel* panel, QWidget* box, int left, int right) {
        panel->setGeometry(left, top, std::max(0, right - left), height);
        box->setGeometry(panel->insideRect());
    };
    place(fPaintPanelLevelRuller, fPaintBoxLevelRuller, 2, 3 * t - 2 * a);
    place(fPaintPanelLeftChannel, fPaintBoxLeftChannel, 3 * t - 2 * a, 3 * t - a);
    place(fPaintPanelRightChannel, fPaintBoxRightChannel, 3 * t - a, 3 * t);
    PrepareBarBitmap(Range(), fPaintBoxLeftChannel->size());
    // Forces the ruler image to be rebuilt even when its size is unchanged.
    fDirty = true;
    fPaintBoxLevelRuller->update();
    DrawLevels();
}

// One pixel per dB row, coloured by StripColor, then stretched to the box; barRange_ records the
// range so ComposeBar can tell when a rebuild is due.
void TPowerMeter::PrepareBarBitmap(int32_t range, QSize size) {
    barRange_ = range;
    QImage column(1, range, QImage::Format_RGB32);
    for (int32_t row = 0; row < range; ++row) column.setPixel(0, row, StripColor(row));
    // Nearest neighbour, so that the whole-dB steps stay visible.
    fBitmapBar = size.isEmpty() ? QImage() : column.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TPowerMeter::PaintBoxLevelRullerPaint(QPainter& painter, QWidget& box) {
    // The ruler image is cached and rebuilt only on a size change or after fDirty is set;
    // rulerBuilds_ counts the rebuilds.
    if (fBitmapRuller.size() != box.size() || fDirty) {
        fDirty = false;
        ++rulerBuilds_;
        const int w = box.width(), h = box.height();
        fBitmapRuller = QImage(box.size(), QImage::Format_RGB32);
        fBitmapRuller.fill(kBtnShadow);
        if (w > 0 && h > 0) {
            QPainter p(&fBitmapRuller);
            const QFont font = RulerFont(box.logicalDpiY());
            const int fontHeight = -font.pixelSize();
            p.setFont(font);
            const QFontMetrics metrics(font);
            const QRect ink = metrics.tightBoundingRect(kRulerDigits);
            int freeRow = 1; // below the last label's ink
            const int32_t range = Range();
            for (int32_t f : RulerTicks(range)) {
                // Tick f sits at h·f/range: with h = 200 and range 60, tick 1 is at row 3 and tick
                // 55 at row 183.
                const int y = DivRound(int64_t(h) * f, range);
                p.setPen(Qt::yellow);
                p.drawLine(w / 2, y, w - 1, y);
                p.setPen(Qt::white);
                // The text's top lies just above the tick, as the negative font height places it; the top tick's
                // label would leave the box there, so a label moves down into the box and below the one before.
                int textTop = y + fontHeight / 2 - 3;
                // Keeps the label's ink top at freeRow or lower; ink.top is negative, measured
                // from the baseline.
                textTop = std::max(textTop, freeRow - metrics.ascent() - ink.top());
                // The later clamp wins: a label stays at least 2 px above the bottom, even if it
                // then overlaps the one before.
                textTop = std::min(textTop, h - 2 - metrics.ascent() - ink.bottom());
                p.drawText(QRect(0, textTop, w, -fontHeight + 4), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("-%1").arg(f));
                // Leaves two rows of gap below this label's ink before the next label may start.
                freeRow = textTop + metrics.ascent() + ink.bottom() + 2;
            }
        }
    }
    painter.drawImage(0, 0, fBitmapRuller);
}

void TPowerMeter::PaintBar(QPainter& painter, QWidget& box, QImage& image) {
    // Before the first ComposeBar the channel image may not match the box, so a black one is
    // painted instead.
    if (image.size() != box.size()) {
        image = QImage(box.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    painter.drawImage(0, 0, image);
}

void TPowerMeter::SetLevels(float Left, float Right) {
    // Only sets the levels and marks; the bars change when DrawLevels composes them. A disabled
    // meter is fed 96 on both channels.
    if (!isEnabled()) Left = Right = 96;
    auto follow = [](float input, int32_t& last, int32_t& level) {
        const long double x = std::fabs((long double)input);
        // A magnitude at or below the last level is taken at once, truncated; a larger one lets
        // the level fall by only 1 per call. With last 10, input -30 gives 11 and input -4.7 gives
        // 4.
        level = last >= x ? int32_t(TruncTowardZero(x)) : last + 1;
        last = level;
    };
    follow(Left, fLastLevelLeft, fLevelLeft);
    follow(Right, fLastLevelRight, fLevelRight);
    const auto now = clock_();
    bool rearmLeft = false, rearmRight = false;
    // In dynamic mode, marks that have not moved for longer than kRearmTime are reset to the
    // current level; static marks only move outward until Reset.
    if (*fDynamic) {
        if (now - fHoldTimeLeft > kRearmTime) {
            fHoldTimeLeft = now;
            rearmLeft = true;
        }
        if (now - fHoldTimeRight > kRearmTime) {
            fHoldTimeRight = now;
            rearmRight = true;
        }
    }
    auto marks = [now](int32_t level, bool rearm, int32_t& peak, int32_t& valley, auto& hold) {
        // Peak keeps the smallest level and valley the largest; any change also restarts the hold
        // time.
        if (level < peak || rearm) {
            peak = level;
            hold = now;
        }
        if (level > valley || rearm) {
            valley = level;
            hold = now;
        }
    };
    marks(fLevelLeft, rearmLeft, fPeakLeft, fValleyLeft, fHoldTimeLeft);
    marks(fLevelRight, rearmRight, fPeakRight, fValleyRight, fHoldTimeRight);
}

void TPowerMeter::ComposeBar(QImage& image, QSize size, int32_t& level, int32_t peak, int32_t valley) {
    const int32_t range = Range();
    // The stored level is raised by one, capped at range, and written back to the caller's field;
    // level 0 gives a bar whose black top ends at row h/range.
    level = std::min(level + 1, range);
    if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return;
    const int y = DivRound(int64_t(h) * level, range);
    QPainter p(&image);
    p.fillRect(0, 0, w, y, Qt::black);
    if (fBitmapBar.size() != size || barRange_ != range) PrepareBarBitmap(range, size);
    // Below y the box shows the same rows of the scaled strip, so each height keeps its colour
    // whatever the level.
    p.drawImage(QRect(0, y, w, h - y), fBitmapBar, QRect(0, y, w, h - y));
    // A peak still at INT32_MAX after Reset fails the range test and is not drawn.
    if (*fKeepPeak && peak <= range) {
        p.setPen(Qt::yellow);
        const int at = DivRound(int64_t(h) * peak, range);
        p.drawLine(0, at, w - 1, at);
    }
    if (*fKeepValley && valley <= range) {
        p.setPen(Qt::black);
        const int at = DivRound(int64_t(h) * valley, range);
        p.drawLine(0, at, w - 1, at);
    }
}

void TPowerMeter::DrawLevels() {
    ComposeBar(fBitmapLeft, fPaintBoxLeftChannel->size(), fLevelLeft, fPeakLeft, fValleyLeft);
    ComposeBar(fBitmapRight, fPaintBoxRightChannel->size(), fLevelRight, fPeakRight, fValleyRight);
    fPaintBoxLeftChannel->update();
    fPaintBoxRightChannel->update();
}

void TPowerMeter::Reset() {
    // Peaks start above any level and valleys at 0, so the first SetLevels takes both marks from
    // the first level.
    fPeakLeft = fPeakRight = INT32_MAX;
    fValleyLeft = fValleyRight = 0;
    // The level starts at the magnitude of silence against fMaxValue, for example 90 for 32768.
    fLevelLeft = fLevelRight = int32_t(std::llabs(RoundHalfEven(LevelToDB(0, float(fMaxValue)))));
    DrawLevels();
}

void TPowerMeter::PPMChannelLevelPopup() {
    // All checks are synced from the bound variables each time the menu opens, since those
    // variables can change between openings.
    const int32_t range = *fRange;
    for (QAction* a : {fPPMItem24db, fPPMItem42db, fPPMItem60db, fPPMItem78db, fPPMItem90db})
        a->setChecked(kRanges[a->data().toInt() - 1] == range);
    fPPMItemKeepPeak->setChecked(*fKeepPeak);
    fPPMItemKeepValley->setChecked(*fKeepValley);
    fPPMItemDynamic->setChecked(*fDynamic);
    fPPMItemStatic->setChecked(!*fDynamic);
    fPPMItemInstant->setChecked(*fInstant);
    fPPMItemAverage->setChecked(!*fInstant);
}

void TPowerMeter::PPMItemRangeClick(int32_t tag) {
    *fRange = kRanges[tag - 1];
    // The ruler and the strip are rebuilt here; the channel bars take the new range at the next
    // DrawLevels.
    fDirty = true;
    PrepareBarBitmap(Range(), fPaintBoxLeftChannel->size());
    fPaintBoxLevelRuller->update();
}

} // namespace velmor
