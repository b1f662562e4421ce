#pragma once
// The bridge to Android's Java classes: open a class by name and read its
// static int fields.
//
// Lifetimes: an AndroidJavaClass holds a handle to the class while it lives
// and releases it when destroyed (also while an error unwinds past it) or on
// Dispose(). Off Android the engine emulates the classes that the device
// profile lists ("android.os.Build$VERSION" with "SDK_INT").
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

/// An Android class or field that cannot be reached.
class AndroidJavaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An open Android class.
class AndroidJavaClass {
 public:
  /// Opens the class, e.g. "android.os.Build$VERSION"; throws AndroidJavaError
  /// when there is no such class.
  explicit AndroidJavaClass(std::string className);
  ~AndroidJavaClass();
  AndroidJavaClass(AndroidJavaClass&& other) noexcept;
  AndroidJavaClass& operator=(AndroidJavaClass&& other) noexcept;
  AndroidJavaClass(const AndroidJavaClass&) = delete;
  AndroidJavaClass& operator=(const AndroidJavaClass&) = delete;

  /// The name the class was opened by.
  const std::string& ClassName() const { return _className; }
  /// The value of a static int field; throws AndroidJavaError when the class
  /// has no such field or the handle was released.
  int32_t GetStaticInt(std::string_view fieldName) const;
  /// Releases the handle now; reads afterwards throw.
  void Dispose();

 private:
  std::string _className;
  uint64_t _handle = 0;
};

}  // namespace platform
