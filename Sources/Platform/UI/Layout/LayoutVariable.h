#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// One unknown of a constraint system, such as a view's leading edge or height.
// A cheap shared handle: copies refer to the same variable, and equality and hashing go
// by identity, never by name. The value is what the last `ConstraintSolver::updateVariables`
// that knew the variable wrote into it (0 until then).
class LayoutVariable {
public:
    // The name is only for debugging and need not be unique.
    explicit LayoutVariable(std::string name = {});

    [[nodiscard]] double value() const { return data_->value; }
    [[nodiscard]] const std::string& name() const { return data_->name; }

    friend bool operator==(const LayoutVariable& a, const LayoutVariable& b) { return a.data_ == b.data_; }

private:
    friend class ConstraintSolver;
    friend struct std::hash<LayoutVariable>;

    struct Data {
        std::string name;
        double value = 0.0;
    };

    void setValue(double value) const { data_->value = value; }

    std::shared_ptr<Data> data_;
};

}  // namespace platform

template <>
struct std::hash<platform::LayoutVariable> {
    std::size_t operator()(const platform::LayoutVariable& variable) const noexcept
    {
        return std::hash<const void*>{}(variable.data_.get());
    }
};
