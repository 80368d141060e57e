#include "Platform/UI/Graphics/PaintPhase.h"

namespace platform {

namespace {
thread_local bool painting = false;
}  // namespace

bool PaintPhase::isPainting()
{
    return painting;
}

PaintPhase::Scope::Scope() : saved_(painting)
{
    painting = true;
}

PaintPhase::Scope::~Scope()
{
    painting = saved_;
}

}  // namespace platform
