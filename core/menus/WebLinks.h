#pragma once
// The web pages of the help menu. Placeholder addresses of our own, kept
// plainly: nothing about them is secret.
#include <QString>

namespace zelk::menus {

inline const QString kWebSite = QStringLiteral("https://www.example.org/zelkor/");       // N36
inline const QString kWebMicroblog = QStringLiteral("https://www.example.org/zelkor/news/");  // N42

}  // namespace zelk::menus
