#include "Platform/Desktop/ShareSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Screens/AlertController.h"

namespace platform {

namespace {
std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += '\n';
        text += item;
    }
    return text;
}

// The screen on top of `window`: its root, or the outermost screen presented over it.
ViewController* topScreen(Window& window)
{
    ViewController* top = rootViewController(window);
    while (top && top->presentedViewController() && top->presentedViewController() != top) {
        top = top->presentedViewController();
    }
    return top;
}
}  // namespace

ShareSheet& ShareSheet::shared()
{
    return SharedInstances::get<ShareSheet>([] { return std::shared_ptr<ShareSheet>(new ShareSheet()); });
}

void ShareSheet::present(const std::vector<std::string>& items, View* sourceView)
{
    if (items.empty()) {
        Console::print("ShareSheet: nothing to share");
        return;
    }
    if (RecordingServices::shared().isRecording()) {
        auto& shared = RecordingServices::shared().sharedTexts;
        shared.insert(shared.end(), items.begin(), items.end());
        return;
    }
    Window* window = sourceView && sourceView->window() ? sourceView->window() : Window::keyWindow();
    ViewController* presenter = window ? topScreen(*window) : nullptr;
    if (!presenter) {
        Console::print("ShareSheet: no window to present the share sheet in");
        return;
    }
    const std::string text = joined(items);
    auto sheet = std::make_shared<AlertController>("Share", text);
    sheet->addAction({"Cancel", AlertActionStyle::Cancel, {}});
    sheet->addAction({"Copy", AlertActionStyle::Default, [text] {
                          if (auto* clipboard = QGuiApplication::clipboard()) {
                              clipboard->setText(QString::fromStdString(text));
                          }
                      }});
    presenter->present(std::move(sheet), Animated::Yes);
}

}  // namespace platform
