// Sets or clears environment variables for one test and puts back what was there before.
#ifndef ORVENT_TESTS_KIT_SCOPED_ENVIRONMENT_H
#define ORVENT_TESTS_KIT_SCOPED_ENVIRONMENT_H

#include <optional>
#include <string>
#include <vector>

namespace kit_test {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  void Remember(const std::string& name);

  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> fSaved;
};

}  // namespace kit_test

#endif
