/*
 * Turns enciphered constants into file names and table passwords each time they are asked for, and
 * chooses between a password stored in the options and its built-in counterpart. Constants written
 * as byte lists go through Unscramble and those written as hex digits through DecodeHexText, so a
 * constant has to stay with the cipher and key it was made with. Passwords and the signature use
 * the hex cipher in both directions, which lets the decoding functions read back what the encoding
 * ones return.
 */
#include "core/ciphers/ScrambledNames.h"

#include "core/ciphers/StringCiphers.h"

namespace zelk::scrambled {
namespace {

// Takes unsigned char because a constant such as 0xB7 would not fit a signed char without
// narrowing, which a braced list rejects.
QByteArray bytesOf(std::initializer_list<unsigned char> b) {
  QByteArray out;
  for (unsigned char c : b) out.append(char(c));
  return out;
}

const char kArchiveKey[] = "Kx7pQ2mZr9Lw";
const char kFoodTableKey[] = "Fd3qZk";
const char kDriKey[] = "Rn1Vb8Tqe";
// Indexed from 0, so Password1 uses entry 0. Each entry has room for nine characters and the
// terminating zero. The same key serves the built-in and the stored password, so changing one
// makes both unreadable.
const char kPasswordKeys[3][10] = {"Pw4a", "Ss9KmQ2xd", "Pk5Zt"};
const char kSignatureKey[] = "QmSg";

const QString kSession = QStringLiteral("Session");

QString builtInPassword(int i) {
  switch (i) {
    case 0:
      return DecodeHexText(QStringLiteral("28171E1951341D1D165F26101E4243"),
                           QLatin1String(kPasswordKeys[0]));
    case 1:
      return Unscramble(bytesOf({0x44, 0x08, 0x43, 0x70, 0x3D, 0x29, 0x5D, 0x72, 0x33, 0x39, 0x4D,
                                 0x77, 0x2E, 0x5F}),
                        QLatin1String(kPasswordKeys[1])) +
             QLatin1Char('x');
    default:
      return DecodeHexText(QStringLiteral("7A454C4B0367524F570D74424C1013"),
                           QLatin1String(kPasswordKeys[2]));
  }
}

}  // namespace

QString DataArchiveFile() {
  return Unscramble(bytesOf({0xB7, 0x13, 0x4D, 0xD9, 0x8D, 0x1B, 0x4A, 0xC3, 0xA0, 0x1E, 0x79, 0xFA,
                             0x80, 0x18, 0x55, 0xF0, 0x80, 0x12, 0x5D, 0xFE, 0xCA, 0x13, 0x4A, 0xEC}),
                    QLatin1String(kArchiveKey));
}

QString FoodTableFile() {
  return DecodeHexText(QStringLiteral("05343C210E0D173E3E35123E3C210530337F353025"),
                       QLatin1String(kFoodTableKey));
}

QString DriTableFile() {
  return Unscramble(
      bytesOf({0x66, 0x1F, 0x46, 0x81, 0x43, 0x0F, 0x43, 0xB0, 0x0C, 0x09, 0x4E, 0xA1}),
      QLatin1String(kDriKey));
}

std::array<QString, 3> TablePasswords(ini::IniCache& cache, const QString& optionsIni) {
  std::array<QString, 3> out;
  for (int i = 0; i < 3; ++i) {
    const QString stored =
        cache.readString(optionsIni, kSession, QStringLiteral("Password") + QString::number(i + 1));
    // A stored text that does not decode comes out empty and is treated like a missing one: the
    // built-in password is used.
    const QString set = stored.isEmpty() ? QString()
                                         : DecodeHexText(stored, QLatin1String(kPasswordKeys[i]));
    out[size_t(i)] = set.isEmpty() ? builtInPassword(i) : set;
  }
  return out;
}

QString EncodedTablePassword(int n, const QString& password) {
  // n counts from 1 here, unlike the array index; this check keeps n - 1 within 0 to 2.
  if (n < 1 || n > 3) return QString();
  return EncodeHexText(password, QLatin1String(kPasswordKeys[n - 1]));
}

QString SignatureKey() { return QLatin1String(kSignatureKey); }

QString DecodeSignature(const QString& stored) { return DecodeHexText(stored, SignatureKey()); }

QString EncodeSignature(const QString& text) { return EncodeHexText(text, SignatureKey()); }

}  // namespace zelk::scrambled
