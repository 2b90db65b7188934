#pragma once
// The in-memory name lists of the typed lookups: the food group's names (every
// food name of the composition table in use, the only source of the pinyin
// match, so a keystroke needs no table access) and the data module's dishNames (every
// dish of the stored dish library). Rebuilt when the food or dish library
// window closes; the start puts their reading off until the first lookup
// asks for them, and after that they are never read while the user types.
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class DataModule;

namespace zelk {

class FoodTables;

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

// Opens the food composition table DBTable_SWCF on tableFile (a Windows
// path relative to the application folder, or an absolute one), unfiltered,
// and lists its non-empty 食物名称 in table order, duplicates kept; the
// table stays open. A missing file leaves the list and the table as they
// were (false); a table that does not open leaves the list empty (false).
bool LoadFoodNames(FoodTables& foods, const QString& tableFile);

// Lists the non-empty Name of CYLib\CYBaseM.Dat in table order, with the
// library's scroll and rename handlers kept quiet, and puts the dish table
// on the library window's dish record; the table is closed again unless
// `keepMasterOpen` (the food composition editor asks so once). A missing
// file leaves the list as it was (false); one that does not open leaves it
// empty (false).
bool LoadDishNames(DataModule& dm, bool keepMasterOpen = false);

// The start's readings: the same lists, read from a table of their own when
// a lookup first asks for them (the data module's tables are not touched).
// The food list is that of tableFile as it is then; a file that is missing
// or does not open by then gives an empty list.
void LoadFoodNamesWhenNeeded(DataModule& dm, const QString& tableFile);
void LoadDishNamesWhenNeeded(DataModule& dm);

}  // namespace zelk
