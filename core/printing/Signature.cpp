/*
 * Checks a footer text and stores it. SaveSignature refuses whatever SignatureWarning objects to,
 * so typing and saving follow one rule.
 */
#include "core/printing/Signature.h"

#include "core/settings/Settings.h"
#include "platform/text/Gbk.h"

namespace zelk::printing {

QString SignatureWarning(const QString& text) {
  // The cipher stores GBK bytes: a character without a GBK form would come
  // back as "?".
  if (!gbk::canEncode(text)) return kSignatureNotGbk;
  // The limit counts GBK bytes: 22 Chinese characters make 44 and pass, 23 make 46.
  if (gbk::byteLength(text) > kSignatureMaxBytes) return kSignatureTooLong;
  return QString();
}

Outcome SaveSignature(const AppContext& ctx, Prompter& prompter, const QString& text) {
  if (text.isEmpty()) {
    const int answer =
        prompter.question(QStringLiteral("签名修改确认"),
                          {QString(), QStringLiteral("未输入新签名，这将使签名为空白，要继续吗？")},
                          {QStringLiteral("继续"), QStringLiteral("放弃")}, 1);
    // Index 0 is "继续"; another answer ends here, before anything is written.
    if (answer != 0) return Outcome::cancelled();
  } else if (const QString warning = SignatureWarning(text); !warning.isEmpty()) {
    return Outcome::warning(warning);
  }
  if (!WriteSignature(ctx, text)) return Outcome::error(QStringLiteral("无法写入 Options.ini"));
  return Outcome();
}

}  // namespace zelk::printing
