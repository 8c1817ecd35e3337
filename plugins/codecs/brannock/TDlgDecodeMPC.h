#pragma once
// The decode-range dialog of the codec frame under Musepack's captions.

#include "TDlgDecodeFLAC.h"

namespace velmor::brannock {

class TDlgDecodeMPC : public codecs::TDlgDecodeFLAC {
public:
    explicit TDlgDecodeMPC(int64_t seconds, QWidget* parent = nullptr)
        : TDlgDecodeFLAC(seconds, parent, {QStringLiteral("Decode MPC"), QStringLiteral("MPC 解码选项")}) {
        setObjectName(QStringLiteral("DlgDecodeMPC"));
    }
};

} // namespace velmor::brannock
