#pragma once

namespace orv {

/// A slot on every model object in which a client may hang data of its own.
/// The model never reads it, writes it after construction, or frees it.
class UserDataProvider {
public:
    virtual ~UserDataProvider() = default;

    void* m_userData = nullptr;
};

} // namespace orv
