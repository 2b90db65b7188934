#pragma once
// The software signature the reports print in their footer: checking a new
// text and storing it enciphered in Options.ini ([WordDot] Footer).
#include "core/routines/Outcome.h"
#include "core/routines/Prompter.h"

#include <QString>

namespace zelk {
struct AppContext;
}

namespace zelk::printing {

// At most 22 Chinese characters or 44 single-byte characters of GBK text.
inline constexpr int kSignatureMaxBytes = 44;
// The limit as the warning and the signature window say it.
inline const QString kSignatureLimit =
    QStringLiteral("最多%1个汉字或%2个字符").arg(kSignatureMaxBytes / 2).arg(kSignatureMaxBytes);
inline const QString kSignatureTooLong =
    QStringLiteral("字数超出最大限度，") + kSignatureLimit + QStringLiteral("。");
inline const QString kSignatureNotGbk = QStringLiteral("签名中有无法保存的字符，请删除后再试。");
inline const QString kSignatureSaved = QStringLiteral("签名修改成功！");

// The warning a text gives while it is typed (empty: none).
QString SignatureWarning(const QString& text);

// Stores the signature. An empty text asks first whether the signature is
// to become blank ("继续" / "放弃"); "放弃" gives back a cancelled outcome.
// A text longer than the limit, or with a character GBK cannot hold, is
// refused with its warning and nothing is written.
Outcome SaveSignature(const AppContext& ctx, Prompter& prompter, const QString& text);

}  // namespace zelk::printing
