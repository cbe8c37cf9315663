// Callback objects: a TFunctor is called with a sender and a pointer to data; TSpecificFunctor binds
// one object to one of its member functions of that shape.
#pragma once
#include <cstdint>

class TFunctor
{
public:
    virtual uint32_t operator()(void* sender, void* data) = 0;
    // Callers, plug-ins among them, use this slot.
    virtual uint32_t Call(void* sender, void* data) = 0;
    // After the two call slots, so the slot order that plug-ins use stays.
    virtual ~TFunctor() = default;
};

template <class T> class TSpecificFunctor : public TFunctor
{
public:
    using Member = uint32_t (T::*)(void* sender, void* data);

    TSpecificFunctor(T* object, Member member) : member_(member), object_(object) {}

    uint32_t operator()(void* sender, void* data) override { return (object_->*member_)(sender, data); }
    uint32_t Call(void* sender, void* data) override { return (object_->*member_)(sender, data); }

private:
    Member member_;
    T* object_;
};
