#pragma once
// The store of data objects: engine-managed objects that belong to no scene.

#include <memory>
#include <vector>

#include "platform/object.h"

namespace engine {

class DataObjects {
 public:
  static DataObjects& Instance();
  platform::Object& Adopt(std::unique_ptr<platform::Object> object);
  /// Frees the memory of every destroyed data object.
  void FreeDestroyed();
  const std::vector<std::unique_ptr<platform::Object>>& All() const { return _objects; }

 private:
  std::vector<std::unique_ptr<platform::Object>> _objects;
};

}  // namespace engine
