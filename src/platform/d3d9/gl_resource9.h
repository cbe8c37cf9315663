// Reference counting of the GL device, its Direct3D object, and its textures and buffers.
//
// A resource lives while the program holds references to it or the device has it bound (a texture on a stage, a
// stream source, the index buffer, a render target). Each referenced resource holds one reference on its device, as
// Direct3D's do, so a device that is released while resources remain reports the count left.
#pragma once
#include "d3d9.h"

class GLDevice9;

// Counting of the objects that are not resources (the Direct3D object, the device): the last Release deletes.
template <class Interface>
class GLCounted : public Interface
{
public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override
    {
        if (references_ == 0)
            return 0;
        if (--references_ > 0)
            return references_;
        delete this;
        return 0;
    }

private:
    ULONG references_ = 1;
};

class GLResourceCore
{
public:
    GLResourceCore(GLDevice9* device, D3DPOOL pool);
    virtual ~GLResourceCore();
    GLResourceCore(const GLResourceCore&) = delete;
    GLResourceCore& operator=(const GLResourceCore&) = delete;

    // The device binds and unbinds; an unbound resource without references is deleted.
    void HoldBinding() { ++bindings_; }
    void DropBinding();

    GLDevice9* Device() const { return device_; }
    D3DPOOL Pool() const { return pool_; }

protected:
    ULONG AddReference();
    ULONG ReleaseReference();
    HRESULT GetOwnDevice(IDirect3DDevice9** device);

private:
    GLDevice9* device_;
    D3DPOOL pool_;
    ULONG references_ = 1;
    ULONG bindings_ = 0;
};

// Implements the counting part of a resource interface.
template <class Interface>
class GLResource : public Interface, public GLResourceCore
{
public:
    GLResource(GLDevice9* device, D3DPOOL pool) : GLResourceCore(device, pool) {}

    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetOwnDevice(device); }
};
