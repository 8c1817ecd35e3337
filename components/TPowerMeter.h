#pragma once
// The stereo level meter: a dB ruler and a left and a right bar, with optional peak (yellow) and valley (black)
// marks, and a pop-up menu choosing the range and the marking options. Levels are whole dB below full scale (0 =
// full scale, larger = quieter); a bar falls by 1 dB per reading or redraw and jumps up at once.
//
// The menu writes five settings variables the owner binds (BindOptions) and that must outlive the meter; until then
// the meter uses its own (range 90, every flag set). Everything runs on the UI thread: feeding threads hand their
// levels over through queued calls. The one setting those threads read, the level method (instant or average), is
// also kept in an atomic flag the meter offers them (LevelMeterMethod), written wherever the meter writes the setting.
// A stored range other than 24, 42, 60, 78 or 90 is read as the nearest of them (and written back when bound).
// Layout follows resizes; the ruler image is drawn once per size and range. A ruler label that would leave the box
// (the top tick's) or run into the label above moves down.

#include "TPaintPanel.h"

#include <QFont>
#include <QFrame>
#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace velmor {

class TPowerMeter : public QFrame {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRearmTime{800};
    static constexpr int32_t kStripRows = 120;

    explicit TPowerMeter(QWidget* parent = nullptr);
    ~TPowerMeter() override;

    void SetMaxValue(int32_t Value) { fMaxValue = Value; }
    void BindOptions(int32_t& Range, bool& KeepPeak, bool& KeepValley, bool& Dynamic, bool& Instant);
    // Levels in dB; their absolute values are used.
    void SetLevels(float Left, float Right);
    void DrawLevels();
    void Reset();
    static float LevelToDB(float Value, float Reference);

    // The level method for feeding threads: true = instant power, false = average.
    const std::atomic<bool>* LevelMeterMethod() const { return &instant_; }
    // The clock the 0.8 s re-arm of dynamic marks runs on (steady by default).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The range in use: the bound setting, snapped.
    int32_t Range() const;
    static int32_t SnapRange(int32_t range);
    // The colour of the strip's row r (-r dB).
    static QRgb StripColor(int32_t row);
    // The ruler's tick values f (drawn as "-f") for a range.
    static std::vector<int32_t> RulerTicks(int32_t range);
    // The ruler's labels: 8 points at the given DPI.
    static QFont RulerFont(int dpi);
    // The meter's height at which the labels of the range in use lie one below the other without touching.
    int RulerFitHeight() const;

    int32_t LevelLeft() const { return fLevelLeft; }
    int32_t LevelRight() const { return fLevelRight; }
    int32_t PeakLeft() const { return fPeakLeft; }
    int32_t ValleyLeft() const { return fValleyLeft; }
    int32_t PeakRight() const { return fPeakRight; }
    int32_t ValleyRight() const { return fValleyRight; }
    // Times the ruler image was drawn anew.
    int RulerBuilds() const { return rulerBuilds_; }
    QMenu* PopupMenu() const { return fPPMChannelLevel; }

    // Opening the menu sets its checks from the settings.
    void PPMChannelLevelPopup();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Channel;
    void CreateChildren();
    void CreateMenu();
    void Layout();
    void PrepareBarBitmap(int32_t range, QSize size);
    void PaintBoxLevelRullerPaint(QPainter& painter, QWidget& box);
    void PaintBar(QPainter& painter, QWidget& box, QImage& image);
    void ComposeBar(QImage& image, QSize size, int32_t& level, int32_t peak, int32_t valley);
    void PPMItemRangeClick(int32_t tag);
    void SetInstant(bool value);

    TPaintPanel* fPaintPanelLeftChannel = nullptr;
    QWidget* fPaintBoxLeftChannel = nullptr;
    TPaintPanel* fPaintPanelRightChannel = nullptr;
    QWidget* fPaintBoxRightChannel = nullptr;
    TPaintPanel* fPaintPanelLevelRuller = nullptr;
    QWidget* fPaintBoxLevelRuller = nullptr;
    QMenu* fPPMChannelLevel = nullptr;
    QAction* fPPMItem24db = nullptr;
    QAction* fPPMItem42db = nullptr;
    QAction* fPPMItem60db = nullptr;
    QAction* fPPMItem78db = nullptr;
    QAction* fPPMItem90db = nullptr;
    QAction* fPPMItemKeepPeak = nullptr;
    QAction* fPPMItemKeepValley = nullptr;
    QAction* fPPMItemDynamic = nullptr;
    QAction* fPPMItemStatic = nullptr;
    QAction* fPPMItemInstant = nullptr;
    QAction* fPPMItemAverage = nullptr;

    int32_t fMaxValue = 0;
    int32_t fLevelLeft = 96, fLevelRight = 96;
    int32_t fLastLevelLeft = 96, fLastLevelRight = 96;
    int32_t fPeakLeft = INT32_MAX, fValleyLeft = 0, fPeakRight = INT32_MAX, fValleyRight = 0;
    std::chrono::steady_clock::time_point fHoldTimeLeft{}, fHoldTimeRight{};
    bool fDirty = true;
    QImage fBitmapBar, fBitmapRuller, fBitmapLeft, fBitmapRight;
    int32_t barRange_ = 0; // the range fBitmapBar was stretched for

    // The meter's own settings until BindOptions points elsewhere.
    int32_t ownRange_ = 90;
    bool ownKeepPeak_ = true, ownKeepValley_ = true, ownDynamic_ = true, ownInstant_ = true;
    int32_t* fRange = &ownRange_;
    bool* fKeepPeak = &ownKeepPeak_;
    bool* fKeepValley = &ownKeepValley_;
    bool* fDynamic = &ownDynamic_;
    bool* fInstant = &ownInstant_;
    std::atomic<bool> instant_{true};

    Clock clock_;
    int rulerBuilds_ = 0;
};

} // namespace velmor
