#include "scoped_environment.h"

#include <stdlib.h>

namespace kit_test {

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, so a name set twice ends with its value from before the first change.
  for (auto saved = fSaved.rbegin(); saved != fSaved.rend(); ++saved) {
    if (saved->value)
      setenv(saved->name.c_str(), saved->value->c_str(), 1);
    else
      unsetenv(saved->name.c_str());
  }
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Remember(name);
  setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  Remember(name);
  unsetenv(name.c_str());
}

void ScopedEnvironment::Remember(const std::string& name) {
  const char* value = getenv(name.c_str());
  fSaved.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
}

}  // namespace kit_test
