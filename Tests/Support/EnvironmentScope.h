#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets an environment variable for the children started while it lives, and puts the
// old value (or its absence) back when it goes.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~EnvironmentScope()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};
