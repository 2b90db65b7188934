#pragma once
// The carried members as the first extraction of a run restored them. The
// resource is part of the program and cannot change while it runs, so every
// later extraction (each rebuild of the working food table) writes these
// bytes where the restore wrote them instead of inflating the resource
// again. The run's context keeps one.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

namespace zelk {

struct CarriedImage {
  struct Member {
    QString fileName;  // as restored into the folder
    QByteArray bytes;
    QDateTime stored;
  };
  QString resource;
  QStringList listed;  // the archive's member list
  std::vector<Member> members;
};

// Empty until a plain restore has been read back whole.
struct KeptCarriedImage {
  std::mutex lock;
  std::optional<CarriedImage> image;
};

}  // namespace zelk
