#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Screens/ViewController.h"

namespace testing_support {

// A screen that writes its life cycle into a shared log as "<name> <event>": load,
// willAppear, didAppear, willDisappear, didDisappear, released.
class RecordingViewController : public platform::ViewController {
public:
    using Log = std::shared_ptr<std::vector<std::string>>;

    RecordingViewController(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) {}
    ~RecordingViewController() override { record("released"); }

    [[nodiscard]] std::string typeName() const override { return "RecordingViewController"; }
    [[nodiscard]] const std::string& name() const { return name_; }
    void record(const std::string& event) { log_->push_back(name_ + " " + event); }

protected:
    void viewDidLoad() override { record("load"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    void viewWillDisappear(bool) override { record("willDisappear"); }
    void viewDidDisappear(bool) override { record("didDisappear"); }

private:
    std::string name_;
    Log log_;
};

// Answers the log's entries and clears it.
inline std::vector<std::string> take(const RecordingViewController::Log& log)
{
    return std::exchange(*log, {});
}

}  // namespace testing_support
