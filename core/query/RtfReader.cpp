/*
 * Turns rich-text bytes into paragraphs of styled runs in a single pass. read() hands each byte to
 * the group, control or literal handling, and the style in force lives in state_, saved on stack_
 * while a nested group is open. Text bytes gather in pending_ and are decoded together by flush(),
 * because a GBK character can take two bytes that arrive as separate escapes. So flush() has to
 * run before the style or the paragraph changes.
 */
#include "core/query/RtfReader.h"

#include "platform/text/Gbk.h"

#include <QSet>

namespace query {
namespace {

// Copied whole at '{' and restored at '}', so whatever a group sets ends with it.
struct GroupState {
  bool bold = false;
  int halfPoints = 24;
  int color = 0;         // index into the colour table; 0 the default
  int fallback = 1;      // \ucN: characters after \uN that stand for it
  bool skipped = false;  // a destination that shows nothing
  bool colorTable = false;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Names stand without the backslash and are matched whole and by case.
const QSet<QByteArray>& skippedDestinations() {
  static const QSet<QByteArray> s{
      "fonttbl",      "stylesheet", "info",      "pict",
      "object",       "header",     "headerl",   "headerr",
      "headerf",      "footer",     "footerl",   "footerr",
      "footerf",      "fldinst",    "themedata", "colorschememapping",
      "latentstyles", "datastore",  "listtable", "listoverridetable",
      "rsidtbl",      "generator",  "xmlnstbl",  "mmathPr",
      "filetbl",      "revtbl",     "pgdsctbl",
  };
  return s;
}

class Reader {
 public:
  // Keeps a reference to the bytes, which must outlive the reader. The first paragraph is made
  // here because append() takes the last one without a test.
  explicit Reader(const QByteArray& bytes) : in_(bytes) { doc_.paragraphs.emplace_back(); }

  RtfDocument read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{': openGroup(); break;
        case '}': closeGroup(); break;
        case '\\': control(); break;
        // Raw line breaks only wrap the file; \par is what ends a paragraph.
        case '\r':
        case '\n': break;
        default: literal(c); break;
      }
    }
    flush();
    // Trailing empty paragraphs go, but one always stays: "a\par\par" gives the single paragraph
    // "a".
    while (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty())
      doc_.paragraphs.pop_back();
    // Moves the document out, so a Reader can be read once.
    return std::move(doc_);
  }

 private:
  void openGroup() {
    flush();
    stack_.push_back(state_);
    // Text in a group nested in the colour table must not end a colour entry. The skipped flag is
    // inherited, so groups inside a hidden destination stay hidden.
    state_.colorTable = false;
    if (pos_ + 1 < in_.size() && in_[pos_] == '\\' && in_[pos_ + 1] == '*') {
      state_.skipped = true;
      pos_ += 2;
    }
  }

  void closeGroup() {
    // Must come before the state is restored: the gathered text belongs to the inner group's
    // style.
    flush();
    // A '}' without its '{' is ignored and the style stays.
    if (stack_.empty()) return;
    state_ = stack_.back();
    stack_.pop_back();
    pendingSkip_ = 0;
  }

  void control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!isLetter(c)) {
      ++pos_;
      switch (c) {
        case '\'': {
          const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
          const int lo = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
          if (pos_ + 1 >= in_.size()) {  // the file ends inside the escape
            pos_ = in_.size();
            return;
          }
          // The two characters are not consumed and are read on as text, so \'zz shows "zz".
          if (hi < 0 || lo < 0) return;
          pos_ += 2;
          // For \'d6 this is 13 * 16 + 6 = 214. A following \'d0 joins it in pending_, and the
          // pair decodes to 中. Going through byte() lets an escape count as one fallback
          // character.
          byte(char(hi * 16 + lo));
          break;
        }
        case '\\':
        case '{':
        case '}': literal(c); break;
        case '~': character(QChar(0x00A0)); break;
        case '_': character(QChar(0x2011)); break;
        case '*': state_.skipped = true; break;
        default: break;  // \- optional hyphen and the like
      }
      return;
    }
    const qsizetype start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    const QByteArray word = in_.mid(start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
      hasParam = true;
      // The cap keeps long digit strings from overflowing and lets the value fit an int, negated
      // or not.
      param = std::min<long long>(param * 10 + (in_[pos_] - '0'), 1 << 30);
      ++pos_;
    }
    if (negative) param = -param;
    // One space ends a control word and is no text; a second one is: "\b  x" shows " x".
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    keyword(word, hasParam, int(param));
  }

  void keyword(const QByteArray& w, bool hasParam, int param) {
    if (skippedDestinations().contains(w)) {
      flush();
      state_.skipped = true;
      return;
    }
    if (w == "colortbl") {
      flush();
      // With both flags set, literal() collects the entries while byte() and character() show
      // nothing.
      state_.colorTable = true;
      state_.skipped = true;
      colors_.clear();
      colorOpen_ = {};
      return;
    }
    if (state_.colorTable) {
      if (w == "red")
        colorOpen_.red = param;
      else if (w == "green")
        colorOpen_.green = param;
      else if (w == "blue")
        colorOpen_.blue = param;
      colorHasValue_ = true;
      return;
    }
    if (w == "u") {
      character(QChar(char16_t(param < 0 ? param + 65536 : param)));
      pendingSkip_ = state_.fallback;
      return;
    }
    if (pendingSkip_ > 0) pendingSkip_ = 0;  // a control word ends the fallback
    if (w == "uc")
      state_.fallback = std::max(0, param);
    else if (w == "par")
      paragraph();
    else if (w == "line")
      character(QChar(0x2028));
    else if (w == "tab")
      character(QLatin1Char('\t'));
    else if (w == "b")
      setStyle([&] { state_.bold = !hasParam || param != 0; });
    else if (w == "fs")
      setStyle([&] { state_.halfPoints = hasParam && param > 0 ? param : 24; });
    else if (w == "cf")
      setStyle([&] { state_.color = std::max(0, param); });
    else if (w == "plain")
      setStyle([&] {
        // Resets the style but not the fallback count or the skipping.
        state_.bold = false;
        state_.halfPoints = 24;
        state_.color = 0;
      });
    else if (w == "emdash")
      character(QChar(0x2014));
    else if (w == "endash")
      character(QChar(0x2013));
    else if (w == "bullet")
      character(QChar(0x2022));
    else if (w == "lquote")
      character(QChar(0x2018));
    else if (w == "rquote")
      character(QChar(0x2019));
    else if (w == "ldblquote")
      character(QChar(0x201C));
    else if (w == "rdblquote")
      character(QChar(0x201D));
  }

  template <typename F>
  void setStyle(F&& change) {
    // Text gathered so far still gets the old style.
    flush();
    change();
  }

  void literal(char c) {
    if (state_.colorTable) {
      // A ';' ends an entry, and one without components means the default colour.
      // "\colortbl;\red255\green0\blue0;" gives entry 0 no colour and entry 1 red, which \cf1 then
      // picks.
      if (c == ';') {
        colors_.push_back(colorHasValue_ ? std::optional<RtfColor>(colorOpen_) : std::nullopt);
        colorOpen_ = {};
        colorHasValue_ = false;
      }
      return;
    }
    byte(c);
  }

  void byte(char b) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (state_.skipped) return;
    pending_.append(b);
  }

  void character(QChar ch) {
    if (state_.skipped) return;
    // Puts the bytes read before this character in front of it.
    flush();
    append(QString(ch));
  }

  void paragraph() {
    if (state_.skipped) return;
    flush();
    doc_.paragraphs.emplace_back();
  }

  void flush() {
    if (pending_.isEmpty()) return;
    const QString text = gbk::decode(pending_);
    pending_.clear();
    append(text);
  }

  void append(const QString& text) {
    RtfRun run;
    run.bold = state_.bold;
    run.halfPoints = state_.halfPoints;
    // Index 0 and an index past the table both leave the default colour.
    if (state_.color > 0 && state_.color < int(colors_.size()))
      run.color = colors_[size_t(state_.color)];
    std::vector<RtfRun>& runs = doc_.paragraphs.back().runs;
    // Text in an unchanged style extends the last run: "a\b\b0 b" gives one run "ab".
    if (!runs.empty() && runs.back().bold == run.bold && runs.back().halfPoints == run.halfPoints &&
        runs.back().color == run.color) {
      runs.back().text += text;
      return;
    }
    run.text = text;
    runs.push_back(std::move(run));
  }

  const QByteArray& in_;
  qsizetype pos_ = 0;
  GroupState state_;
  std::vector<GroupState> stack_;
  QByteArray pending_;
  int pendingSkip_ = 0;
  std::vector<std::optional<RtfColor>> colors_;
  RtfColor colorOpen_;
  bool colorHasValue_ = false;
  RtfDocument doc_;
};

}  // namespace

QString RtfParagraph::text() const {
  QString s;
  for (const RtfRun& r : runs) s += r.text;
  return s;
}

QString RtfDocument::plainText() const {
  QStringList lines;
  for (const RtfParagraph& p : paragraphs) lines << p.text();
  return lines.join(QLatin1Char('\n'));
}

RtfDocument readRtf(const QByteArray& bytes) { return Reader(bytes).read(); }

}  // namespace query
