#pragma once

#include "Platform/UI/Core/Renderer.h"

namespace platform {

// While it lives, every frame is painted in `bands` bands, whatever its size (0: as many as
// the work asks for).
class RendererTestApi {
public:
    explicit RendererTestApi(int bands) : saved_(Renderer::bandCountOverride_) { Renderer::bandCountOverride_ = bands; }
    ~RendererTestApi() { Renderer::bandCountOverride_ = saved_; }
    RendererTestApi(const RendererTestApi&) = delete;
    RendererTestApi& operator=(const RendererTestApi&) = delete;

private:
    int saved_;
};

}  // namespace platform
