#pragma once

// Drives the modal dialogs a test opens: each step waits until a visible modal
// dialog of its type is the active one and all earlier steps have run, then acts
// on it. Steps may block (a click that opens another modal dialog): every step has
// its own timer, started when the step before begins, so the next one still runs
// inside the nested dialog but not in the same breath as the one before.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vz::test {

class TModalScript {
public:
    ~TModalScript() {
        for (auto& timer : timers_)
            timer->stop();
    }

    template <typename T> TModalScript& Then(std::function<void(T*)> action) {
        const int index = int(timers_.size());
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(10);
        QTimer* raw = timer.get();
        QObject::connect(raw, &QTimer::timeout, [this, index, raw, action] {
            if (next_ != index) return;
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            raw->stop();
            ++next_;
            if (next_ < int(timers_.size())) timers_[std::size_t(next_)]->start();
            action(dialog);
        });
        if (index == next_) timer->start();
        timers_.push_back(std::move(timer));
        return *this;
    }

    bool Finished() const { return next_ == int(timers_.size()); }

private:
    std::vector<std::unique_ptr<QTimer>> timers_;
    int next_ = 0;
};

} // namespace vz::test
