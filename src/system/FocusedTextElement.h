#pragma once

#include <memory>

// One accessible element of another application, as the platform layer found it. Copies share
// the element, which stays alive while any copy exists.
class FocusedTextElement {
public:
    // What backs the element; the platform layer subclasses it with its own object.
    class Handle {
    public:
        virtual ~Handle() = default;
    };

    FocusedTextElement() = default;
    explicit FocusedTextElement(std::shared_ptr<Handle> handle)
        : m_handle(std::move(handle)) {}

    Handle* handle() const { return m_handle.get(); }
    const std::shared_ptr<Handle>& sharedHandle() const { return m_handle; }

    // Copies of one element are equal.
    friend bool operator==(const FocusedTextElement&, const FocusedTextElement&) = default;

private:
    std::shared_ptr<Handle> m_handle;
};
