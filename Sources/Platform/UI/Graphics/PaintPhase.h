#pragma once

namespace platform {

// A frame is made in two phases. On the main thread the renderer prepares everything that
// painting reads (text images, layouts, rasters, layer images, what is culled); then the
// damage is painted in bands on pool threads, which only read. The caches that preparing
// fills check `isPainting` before they write, so that a write from a band is caught where
// it happens instead of as a race.
class PaintPhase {
public:
    // Whether the calling thread paints a band of a frame now.
    [[nodiscard]] static bool isPainting();

    // Marks the calling thread as painting for the scope's life time.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool saved_;
    };
};

}  // namespace platform
