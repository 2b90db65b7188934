#pragma once
// A list of names read from a table, which may put its reading off until it
// is first asked for: the typed lookups' food and dish names.
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

namespace zelk {

// A list of names that may be read when it is first asked for: every read
// of it reads the table first if its reading was put off, and any change
// drops a reading still to come.
class NameList {
 public:
  NameList() = default;
  NameList(std::initializer_list<QString> names) : names_(names) {}
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;
  NameList& operator=(QStringList names) {
    read_ = nullptr;
    names_ = std::move(names);
    return *this;
  }
  NameList& operator=(std::initializer_list<QString> names) { return *this = QStringList(names); }

  const QStringList& list() const {
    if (read_) {
      const std::function<QStringList()> read = std::move(read_);
      read_ = nullptr;
      names_ = read();
    }
    return names_;
  }
  operator const QStringList&() const { return list(); }
  qsizetype size() const { return list().size(); }
  bool isEmpty() const { return list().isEmpty(); }
  bool contains(const QString& name) const { return list().contains(name); }
  QStringList::const_iterator begin() const { return list().begin(); }
  QStringList::const_iterator end() const { return list().end(); }

  void clear() { *this = QStringList(); }
  void append(const QString& name) {
    list();
    names_.append(name);
  }
  // The list becomes what `read` gives when it is first asked for.
  void readWhenNeeded(std::function<QStringList()> read) {
    names_.clear();
    read_ = std::move(read);
  }
  bool readingPutOff() const { return bool(read_); }

 private:
  mutable QStringList names_;
  mutable std::function<QStringList()> read_;
};

inline bool operator==(const NameList& a, const QStringList& b) { return a.list() == b; }
inline bool operator==(const QStringList& a, const NameList& b) { return a == b.list(); }

}  // namespace zelk
