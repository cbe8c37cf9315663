// Reference counting of the GL device's resources.
#include "platform/d3d9/gl_resource9.h"

#include "platform/d3d9/gl_device9.h"

GLResourceCore::GLResourceCore(GLDevice9* device, D3DPOOL pool) : device_(device), pool_(pool)
{
    device_->AddRef();
    if (pool_ == D3DPOOL_DEFAULT)
        device_->DefaultPoolResourceMade();
}

GLResourceCore::~GLResourceCore() = default;

ULONG GLResourceCore::AddReference()
{
    return ++references_;
}

ULONG GLResourceCore::ReleaseReference()
{
    if (references_ == 0)
        return 0;
    if (--references_ > 0)
        return references_;
    // The program is done with it; the device may still have it bound. The device reference goes last, because
    // deleting the resource needs the device's GL context.
    GLDevice9* device = device_;
    if (pool_ == D3DPOOL_DEFAULT)
        device->DefaultPoolResourceGone();
    if (bindings_ == 0) {
        device->MakeCurrent();
        delete this;
    }
    device->Release();
    return 0;
}

void GLResourceCore::DropBinding()
{
    if (bindings_ > 0 && --bindings_ == 0 && references_ == 0) {
        device_->MakeCurrent();
        delete this;
    }
}

HRESULT GLResourceCore::GetOwnDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}
