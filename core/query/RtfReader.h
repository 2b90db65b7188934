#pragma once
// A small reader of rich-text files in the subset our documents use: the
// code page 936 text with its \'hh escapes, \uN with its fallback, \par and
// \line, bold, font size and colour (\b, \fsN, \cfN over \colortbl), nested
// groups, and the destinations it skips (font and style tables, document
// information, pictures, \* groups). It gives plain paragraphs of styled
// runs; the window lays them out. A truncated file gives what was read up
// to its end.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace query {

struct RtfColor {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const RtfColor&) const = default;
};

struct RtfRun {
  QString text;
  bool bold = false;
  int halfPoints = 24;            // \fsN; 12 pt unless the file says
  std::optional<RtfColor> color;  // nothing: the default colour
  bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
  std::vector<RtfRun> runs;
  QString text() const;
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
  // Every paragraph's text joined with '\n'.
  QString plainText() const;
};

RtfDocument readRtf(const QByteArray& bytes);

}  // namespace query
