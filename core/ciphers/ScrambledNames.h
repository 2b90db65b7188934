#pragma once
// The one place where the names and passwords that the program keeps
// scrambled are stored, each with its own key, and turned into text when
// asked for. Nothing decoded here is ever shown, logged or written to a file.
#include "platform/ini/IniFile.h"

#include <QString>
#include <array>

namespace zelk::scrambled {

// The data archive installed with the program, relative to the
// application folder ("SdbFile\\…").
QString DataArchiveFile();
// The working food composition table, relative to the application folder.
QString FoodTableFile();
// File name (in Temp_\) of the dietary reference-intake table.
QString DriTableFile();

// The three table passwords of the engine session. A password set in
// Options.ini [Session] Password1..3 (hex-enciphered with that password's
// key) takes the place of the built-in one; optionsIni is read through the
// cache given.
std::array<QString, 3> TablePasswords(ini::IniCache& cache, const QString& optionsIni);
// The stored form of a password for Options.ini [Session] Password<n>.
QString EncodedTablePassword(int n, const QString& password);

// The key under which the user's signature ([WordDot] Footer) is enciphered.
QString SignatureKey();
// The signature text of its stored form; empty when the stored text is
// empty or does not decode.
QString DecodeSignature(const QString& stored);
QString EncodeSignature(const QString& text);

}  // namespace zelk::scrambled
