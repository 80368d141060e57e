/*
 * Allocates the shared record that copies of a variable point to.
 */
#include "Platform/UI/Layout/LayoutVariable.h"

#include <utility>

namespace platform {

LayoutVariable::LayoutVariable(std::string name) : data_(std::make_shared<Data>(Data{std::move(name), 0.0})) {}

}  // namespace platform
