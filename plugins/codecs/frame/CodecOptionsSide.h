#pragma once
// The part every codec's options dialog shares: the presets and OK, Cancel and Help to the right of its pages, the
// codec's link below them. OK accepts, Cancel rejects, Help shows the hint box; the presets' own clicks stay the
// dialog's.

#include "Prompts.h"

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace velmor {
class TPresetManagerPro;
}

namespace velmor::codecs {

struct TCodecOptionsSide {
    TPresetManagerPro* Presets = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
};

// Lays out the dialog: pages and side on top, link below.
TCodecOptionsSide BuildCodecOptionsSide(QDialog& dialog, Prompts& prompts, QWidget* pages, QWidget* link);
// The Chinese font, the dialog's Chinese title and the side's Chinese texts.
void TranslateCodecOptionsSide(QDialog& dialog, const TCodecOptionsSide& side, const QString& title);

} // namespace velmor::codecs
