// The GL device: creation, loss and reset, the frame, render targets and pixel transfers. Resources and the
// states kept for the next draw are in gl_device9_states.cpp, their translation to GL and the draws in
// gl_device9_draw.cpp.
//
// Index:
//   [SECTION] Creation and destruction
//   [SECTION] Back buffer and presentation parameters
//   [SECTION] Loss and reset
//   [SECTION] Frame: scene, clear, present
//   [SECTION] Render targets and colour fill
//   [SECTION] Pixel transfers
#include "platform/d3d9/gl_device9.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3d9/d3d9_gl.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/window/window.h"

namespace {

// Runs a Direct3D 9 style device on an OpenGL context: scenes go into an off-screen back buffer
// texture, and Present copies that to a window, flipping its rows. Create and Reset share one
// path: complete the parameters, build the back buffer, apply the display mode, set the default
// states, bind the target framebuffer. Code here that overwrites raster or texture state marks it
// in dirty_ or dirtyStages_, and code that borrows the framebuffer binding puts the current target
// back. The loss_ state decides whether clears, fills and presents run, do nothing or fail.
D3DMATRIX Identity()
{
    D3DMATRIX matrix{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    return matrix;
}

// Render states are stored as DWORDs, so a float state keeps its bit pattern and is not converted
// to an integer: 1.0f becomes 0x3F800000, not 1.
DWORD FloatBits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// The match is exact, so CompleteParameters has to replace D3DFMT_UNKNOWN before it asks.
bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// The GL storage of a depth format; 0 for formats that are not depth formats.
GLenum DepthStorage(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32:
        return GL_DEPTH_COMPONENT32;
    // All stencil formats widen to 24 depth and 8 stencil bits. Callers compare the result with
    // this one value to learn whether there is a stencil part and which attachment point to use.
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1:
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

// Is rect (null: all of it) a non-empty part of a width x height area?
// The box around a dirty region's rectangles, within the source; false for no region or an empty box.
bool DirtyBound(const RGNDATA* region, const RECT& source, RECT* bound)
{
    // A false result makes Present copy and show the whole source, so a missing or empty region
    // costs speed but loses no pixels.
    if (!region || region->rdh.iType != RDH_RECTANGLES || region->rdh.nCount == 0)
        return false;
    const auto* rects = reinterpret_cast<const RECT*>(region->Buffer);
    // The box grows to hold every rectangle, gaps included: {10,10,20,20} and {50,5,60,15} give
    // {10,5,60,20}. Starting from the first rectangle avoids needing an artificial empty box.
    RECT box = rects[0];
    for (DWORD i = 1; i < region->rdh.nCount; ++i) {
        box.left = std::min(box.left, rects[i].left);
        box.top = std::min(box.top, rects[i].top);
        box.right = std::max(box.right, rects[i].right);
        box.bottom = std::max(box.bottom, rects[i].bottom);
    }
    *bound = RECT{std::max(box.left, source.left), std::max(box.top, source.top), std::min(box.right, source.right),
                  std::min(box.bottom, source.bottom)};
    // Clipping a box that lies outside the source turns it inside out, with left not below right
    // or top not below bottom, so this test also catches that case.
    return bound->left < bound->right && bound->top < bound->bottom;
}

// Gives the area that an optional rectangle selects. Null selects everything; an empty, inverted
// or overhanging rectangle is refused rather than clipped, so {600,0,700,10} fails on a 640 x 480
// surface. After a failure, area holds the full size and not the caller's rectangle.
bool RectWithin(const RECT* rect, UINT width, UINT height, RECT* area)
{
    *area = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (!rect)
        return true;
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > area->right || rect->bottom > area->bottom)
        return false;
    *area = *rect;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Creation and destruction
// ---------------------------------------------------------------------------------------------------------------

GLDevice9::GLDevice9(SDL_Window* window, SDL_GLContext context)
    : window_(window), context_(context), backBuffer_(this)
{
    // Rendering starts on the back buffer's surface object, although its GL texture is made later
    // by MakeBackBuffer. The pointer is therefore not null after construction, and the other
    // methods use it without a check.
    renderTarget_ = &backBuffer_;
}

// Makes the context and the device, then takes the same steps as Reset. The caller's parameters
// and device pointer are written only at the very end, so a failure leaves both as they were.
HRESULT GLDevice9::Create(SDL_Window* window, DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                          GLDevice9** device)
{
    if (!window || !parameters || !device)
        return D3DERR_INVALIDCALL;
    const DWORD processing = behaviourFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                               D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three vertex processing modes must be chosen: none gives a count of 0,
    // two give 2, and both are refused.
    if (std::popcount(processing) != 1)
        return D3DERR_INVALIDCALL;
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        DebugLog("The device window was not made with SDL_WINDOW_OPENGL\n");
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        DebugLog("Couldn't create the GL context: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // Contexts older than 3.0 do not know these two queries and leave the variables alone, so the
    // zeros make such a context fail the test below.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The version is folded into one number: 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1
    // gives 41, which pass.
    if (major * 10 + minor < 33) {
        // Framebuffer objects, sampler objects and BGRA vertex colours are needed.
        DebugLog("OpenGL 3.3 is needed, the context is %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }

    auto* made = new GLDevice9(window, context);
    made->InitialiseGLState();
    made->presenter_.Bind(window);
    // Work on a copy, because CompleteParameters fills in fields even when it goes on to reject
    // the result.
    D3DPRESENT_PARAMETERS wanted = *parameters;
    HRESULT result = made->CompleteParameters(&wanted);
    if (SUCCEEDED(result)) {
        // Stored before the later steps because SetDefaultStates and the depth checks read
        // parameters_, not the local copy.
        made->parameters_ = wanted;
        result = made->MakeBackBuffer(wanted);
    }
    if (FAILED(result)) {
        // From here the device owns the context and its destructor deletes it, so the context must
        // not be deleted separately as in the version check above.
        made->Release();
        return result;
    }
    made->ApplyDisplayMode(wanted);
    made->SetDefaultStates();
    made->BindTargetFramebuffer();
    *parameters = wanted;
    *device = made;
    return D3D_OK;
}

GLDevice9::~GLDevice9()
{
    // GL deletes names in whichever context is current, so this device's context has to be current
    // before anything is freed.
    MakeCurrent();
    // Bindings are dropped while the context still exists, since letting go of a texture target
    // makes GL calls.
    UnbindAll();
    FreeBackBuffer();
    glDeleteSamplers(D3D_TEXTURE_STAGES, samplers_);
    glDeleteTextures(1, &whiteTexture_);
    const GLuint framebuffers[] = {backFramebuffer_, targetFramebuffer_, scratchFramebuffer_};
    glDeleteFramebuffers(3, framebuffers);
    // The context goes last; every delete above needs it.
    SDL_GL_DeleteContext(context_);
}

// Both the context and the window are compared, because Present can attach this same context to
// another window. The comparison spares the switch when nothing has changed.
void GLDevice9::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_)
        SDL_GL_MakeCurrent(window_, context_);
}

HRESULT GLDevice9::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    // The stage count is limited both by the size of the state arrays and by the texture units
    // found, so an application that keeps to it stays inside both.
    const DWORD stages = std::min<DWORD>(D3D_TEXTURE_STAGES, static_cast<DWORD>(maxTextureUnits_));
    *caps = D3DCAPS9{D3DDEVTYPE_HAL,
                     D3DADAPTER_DEFAULT,
                     D3DDEVCAPS_HWTRANSFORMANDLIGHT,
                     0,
                     static_cast<DWORD>(maxTextureSize_),
                     static_cast<DWORD>(maxTextureSize_),
                     stages,
                     stages,
                     0xFFFFF,
                     0xFFFFFF,
                     255,
                     1,
                     D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE};
    return D3D_OK;
}

// Returns whether the cursor was shown before the call, not the new state. SDL_QUERY reads the
// state without changing it, which is why it must come first.
BOOL GLDevice9::ShowCursor(BOOL show)
{
    const int before = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    return before == SDL_ENABLE;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Back buffer and presentation parameters
// ---------------------------------------------------------------------------------------------------------------

HRESULT GLDevice9::CompleteParameters(D3DPRESENT_PARAMETERS* parameters) const
{
    // Only a windowed device takes missing values from the window. With a 1280 x 720 drawable, a
    // requested 0 x 0 becomes 1280 x 720; in full screen the zeros remain and are refused below.
    // Each dimension is filled separately, so one may be given and the other left at 0.
    if (parameters->Windowed) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        // A drawable size of 0 is raised to 1, so that a window without area still yields a
        // texture GL can allocate.
        if (parameters->BackBufferWidth == 0)
            parameters->BackBufferWidth = static_cast<UINT>(std::max(width, 1));
        if (parameters->BackBufferHeight == 0)
            parameters->BackBufferHeight = static_cast<UINT>(std::max(height, 1));
        if (parameters->BackBufferFormat == D3DFMT_UNKNOWN)
            parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    if (parameters->BackBufferCount == 0)
        parameters->BackBufferCount = 1;
    const UINT maxSize = static_cast<UINT>(maxTextureSize_);
    // Everything is checked after the defaults are in, so the filled-in values must pass too. The
    // auto depth format matters only when a depth buffer is asked for; otherwise it may hold
    // anything.
    if (!IsBackBufferFormat(parameters->BackBufferFormat) || parameters->BackBufferWidth == 0 ||
        parameters->BackBufferHeight == 0 || parameters->BackBufferWidth > maxSize ||
        parameters->BackBufferHeight > maxSize || parameters->BackBufferCount > 3 ||
        parameters->MultiSampleType != D3DMULTISAMPLE_NONE || parameters->SwapEffect < D3DSWAPEFFECT_DISCARD ||
        parameters->SwapEffect > D3DSWAPEFFECT_COPY ||
        (parameters->EnableAutoDepthStencil && DepthStorage(parameters->AutoDepthStencilFormat) == 0))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Builds the colour texture and the optional depth buffer and attaches them to backFramebuffer_.
// It overwrites the stored names without freeing them, so Reset calls FreeBackBuffer first. On
// failure the pieces made so far stay in the members, for the next FreeBackBuffer to delete.
HRESULT GLDevice9::MakeBackBuffer(const D3DPRESENT_PARAMETERS& parameters)
{
    // The new back buffer holds none of the earlier picture, so the presenter must drop what it
    // knows of the previous frames.
    presenter_.Forget();
    backFormat_ = FindGLFormat(parameters.BackBufferFormat);
    const auto width = static_cast<GLsizei>(parameters.BackBufferWidth);
    const auto height = static_cast<GLsizei>(parameters.BackBufferHeight);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &backTexture_);
    glBindTexture(GL_TEXTURE_2D, backTexture_);
    // The texture has a single level. With GL's default maximum level it would count as incomplete
    // under a mipmapping filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, backFormat_->internalFormat, width, height, 0, backFormat_->layout,
                 backFormat_->type, nullptr);
    // The bind above replaced whatever stage 0 had on texture unit 0, so that stage is marked to
    // be bound again.
    dirtyStages_ |= 1;
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backTexture_, 0);
    if (parameters.EnableAutoDepthStencil) {
        const GLenum storage = DepthStorage(parameters.AutoDepthStencilFormat);
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
        // A format without stencil must use the depth-only attachment point; attaching it as depth
        // and stencil would leave the framebuffer incomplete.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  storage == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer_);
        // The size is kept so that TargetHasDepth can tell whether this buffer covers a texture
        // target.
        depthWidth_ = parameters.BackBufferWidth;
        depthHeight_ = parameters.BackBufferHeight;
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        DebugLog("The back buffer (%ux%u, format %u) cannot be drawn into: framebuffer status 0x%x\n",
                 parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.BackBufferFormat, status);
        return D3DERR_NOTAVAILABLE;
    }
    // A new back buffer starts black.
    glDisable(GL_SCISSOR_TEST);
    // A clear obeys the colour mask and the scissor, so leftovers from earlier drawing could keep
    // part of the new buffer from being cleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor and the colour mask no longer match the stored render states, so both groups are
    // marked for sending again.
    dirty_ |= kDirtyRaster | kDirtyTransform;
    return D3D_OK;
}

// The attachments are taken off first, so that the framebuffer object, which is kept for the next
// back buffer, does not hold on to deleted images. Zeroing the names makes a second call harmless:
// GL ignores deletes of name 0.
void GLDevice9::FreeBackBuffer()
{
    if (backFramebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    glDeleteTextures(1, &backTexture_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    backTexture_ = 0;
    depthBuffer_ = 0;
    depthWidth_ = 0;
    depthHeight_ = 0;
}

// Applies the swap interval and the window mode. Nothing is returned: a failed switch to full
// screen is logged, and Create and Reset still succeed with the window as it is.
void GLDevice9::ApplyDisplayMode(const D3DPRESENT_PARAMETERS& parameters)
{
    // Any interval other than immediate, the default included, waits for one vertical blank.
    SDL_GL_SetSwapInterval(parameters.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (parameters.Windowed) {
        if (fullScreen)
            SDL_SetWindowFullscreen(window_, 0);
        return;
    }
    SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, static_cast<int>(parameters.BackBufferWidth),
                           static_cast<int>(parameters.BackBufferHeight),
                           static_cast<int>(parameters.FullScreen_RefreshRateInHz), nullptr};
    SDL_DisplayMode closest;
    // SDL returns a negative index on error; display 0 is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    // The mode is chosen before the switch, so that the window enters full screen with it. If SDL
    // finds no close mode, the window's present mode setting stays.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest))
        SDL_SetWindowDisplayMode(window_, &closest);
    if (!fullScreen && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
        DebugLog("Couldn't switch the device window to full screen: %s\n", SDL_GetError());
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Loss and reset
// ---------------------------------------------------------------------------------------------------------------

void GLDevice9::ForceLoss()
{
    // From now on Present fails, while Clear and ColorFill report success and draw nothing.
    // TestCooperativeLevel has to be called once before Reset is accepted.
    loss_ = Loss::Lost;
}

// Null lifts the clip. The rectangle is copied, so it need not outlive the call, and the transform
// state is marked because the clip takes effect when that is next applied.
void GLDevice9::SetBackBufferClip(const RECT* rect)
{
    backBufferClipped_ = rect != nullptr;
    if (rect)
        backBufferClip_ = *rect;
    dirty_ |= kDirtyTransform;
}

HRESULT GLDevice9::TestCooperativeLevel()
{
    // A loss is reported in two steps: the first call after ForceLoss answers D3DERR_DEVICELOST
    // and moves on, and later calls answer D3DERR_DEVICENOTRESET until a Reset succeeds.
    switch (loss_) {
    case Loss::None:
        return D3D_OK;
    case Loss::Lost:
        loss_ = Loss::NotReset;
        return D3DERR_DEVICELOST;
    case Loss::NotReset:
        break;
    }
    return D3DERR_DEVICENOTRESET;
}

// Rebuilds the back buffer with new parameters and puts every state back to its default. Arguments
// and live resources are checked before anything is freed, so those failures keep the old back
// buffer; a failure in MakeBackBuffer comes after the old one has gone. The caller's parameters
// are updated only on success.
HRESULT GLDevice9::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    if (loss_ == Loss::Lost)
        return D3DERR_DEVICELOST;
    // As Direct3D: a failed reset leaves the device lost until a reset succeeds.
    if (liveDefaultPoolResources_ > 0) {
        DebugLog("Reset refused: %d default-pool resources are still referenced\n", liveDefaultPoolResources_);
        loss_ = Loss::NotReset;
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS wanted = *parameters;
    HRESULT result = CompleteParameters(&wanted);
    if (FAILED(result)) {
        loss_ = Loss::NotReset;
        return result;
    }
    MakeCurrent();
    // The bindings go first, which also makes the back buffer the render target again.
    // SetDefaultStates relies on that when it sizes the viewport.
    UnbindAll();
    FreeBackBuffer();
    parameters_ = wanted;
    result = MakeBackBuffer(wanted);
    if (FAILED(result)) {
        loss_ = Loss::NotReset;
        return result;
    }
    ApplyDisplayMode(wanted);
    SetDefaultStates();
    BindTargetFramebuffer();
    // A scene left open across the reset is forgotten, so the next BeginScene is accepted.
    inScene_ = false;
    loss_ = Loss::None;
    *parameters = wanted;
    return D3D_OK;
}

void GLDevice9::UnbindAll()
{
    // The loop variable is a reference to the pointer, so setting it to null clears the slot
    // itself. The binding is dropped before the pointer is lost.
    for (GLTexture9*& texture : textures_) {
        if (texture)
            texture->DropBinding();
        texture = nullptr;
    }
    if (stream_)
        stream_->DropBinding();
    stream_ = nullptr;
    if (indices_)
        indices_->DropBinding();
    indices_ = nullptr;
    // The texture is fetched before renderTarget_ changes, and the change comes before
    // LeaveTextureTarget, which detaches the texture only when the back buffer is already the
    // target. For the back buffer itself the texture is null and nothing happens.
    GLTexture9* target = renderTarget_->Texture();
    renderTarget_ = &backBuffer_;
    LeaveTextureTarget(target);
}

void GLDevice9::SetDefaultStates()
{
    // Direct3D 9's documented defaults.
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0);
    DWORD* rs = renderStates_;
    // Depth testing starts on only if the device has its own depth buffer, so parameters_ must
    // already hold the new values.
    rs[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1; // D3DSTENCILOP_KEEP
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    for (DWORD stage = 0; stage < D3D_TEXTURE_STAGES; ++stage) {
        DWORD* ts = stageStates_[stage];
        std::fill(ts, ts + D3DTSS_STATE_COUNT, 0);
        // Only stage 0 is active at first: it multiplies the texture with the current colour and
        // takes alpha from the texture. The disabled stages after it end the chain.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage reads its own coordinate set: stage 2 uses set 2.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;

        DWORD* ss = samplerStates_[stage];
        std::fill(ss, ss + D3DSAMP_STATE_COUNT, 0);
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
        textureMatrices_[stage] = Identity();
    }
    world_ = view_ = projection_ = Identity();
    material_ = D3DMATERIAL9{};
    // The size comes from the current render target, so that must be settled before this call.
    viewport_ = D3DVIEWPORT9{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    fvf_ = 0;
    streamOffset_ = 0;
    streamStride_ = 0;
    // Everything is marked as changed, since the stored states were replaced without comparing
    // them with what GL holds. Without this, later draws could run on settings from before the
    // reset.
    dirty_ = ~0u;
    dirtyStages_ = kAllStages;
    dirtySamplers_ = kAllStages;
    appliedMode_ = -1;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Frame: scene, clear, present
// ---------------------------------------------------------------------------------------------------------------

HRESULT GLDevice9::BeginScene()
{
    // Scenes do not nest: a second BeginScene without an EndScene fails, and Present refuses to
    // run while one is open.
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT GLDevice9::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Clears the chosen buffers of the current render target, limited by the scissor to the viewport
// and to each rectangle. The arguments are checked before the loss test, so a bad call fails even
// on a lost device. Asking for depth or stencil that the target lacks fails the whole call, colour
// included.
HRESULT GLDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    constexpr DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if ((count > 0 && !rects) || flags == 0 || (flags & ~known))
        return D3DERR_INVALIDCALL;
    const bool depthTarget = TargetHasDepth();
    const bool stencilTarget = depthTarget && DepthHasStencil();
    if (((flags & D3DCLEAR_ZBUFFER) && !depthTarget) || ((flags & D3DCLEAR_STENCIL) && !stencilTarget))
        return D3DERR_INVALIDCALL;
    if (loss_ != Loss::None)
        return D3D_OK;

    MakeCurrent();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, so each buffer's mask is opened first; otherwise a colour
        // or depth write turned off by a render state would turn its clear off too.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The colour is packed as ARGB: 0x80FF0000 gives red 1, green and blue 0, and alpha
        // 128/255, about 0.5.
        glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                     static_cast<float>(colour >> 24) / 255.0f);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFF);
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    // Clearing covers the viewport, or the given rectangles within it.
    const LONG left = static_cast<LONG>(viewport_.X);
    const LONG top = static_cast<LONG>(viewport_.Y);
    const LONG right = left + static_cast<LONG>(viewport_.Width);
    const LONG bottom = top + static_cast<LONG>(viewport_.Height);
    glEnable(GL_SCISSOR_TEST);
    // With no rectangles the loop runs once with the whole viewport.
    const DWORD areas = count > 0 ? count : 1;
    for (DWORD i = 0; i < areas; ++i) {
        // Each rectangle is cut down to the viewport. With a viewport from (100,50) to (300,150),
        // the rectangle {0,0,150,80} clears {100,50,150,80}; one wholly outside comes out inverted
        // and is skipped.
        D3DRECT area{left, top, right, bottom};
        if (count > 0)
            area = D3DRECT{std::max(left, rects[i].x1), std::max(top, rects[i].y1), std::min(right, rects[i].x2),
                           std::min(bottom, rects[i].y2)};
        if (area.x1 >= area.x2 || area.y1 >= area.y2 || !ScissorTo(area.x1, area.y1, area.x2, area.y2, renderTarget_->IsBackBuffer()))
            continue;
        glClear(mask);
    }
    // The masks and the scissor were changed behind the stored states, so the next draw has to set
    // them again.
    dirty_ |= kDirtyRaster | kDirtyTransform;
    return D3D_OK;
}

// Copies the back buffer to the window, stretched if the sizes differ, and shows it. It ends with
// the device's own window current and the current render target bound, whichever window was drawn
// to.
HRESULT GLDevice9::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                           const void* dirtyRegion)
{
    if (loss_ != Loss::None)
        return D3DERR_DEVICELOST;
    if (inScene_)
        return D3DERR_INVALIDCALL;
    RECT source;
    if (!RectWithin(sourceRect, parameters_.BackBufferWidth, parameters_.BackBufferHeight, &source))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    SDL_Window* window = destWindowOverride ? WindowFromHandle(destWindowOverride) : window_;
    // The same context is attached to the other window, so that framebuffer 0 now means that
    // window's buffer. If this fails, nothing has been copied yet.
    if (window != window_ && SDL_GL_MakeCurrent(window, context_) != 0)
        return D3DERR_INVALIDCALL;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    RECT dest{0, 0, width, height};
    if (destRect)
        dest = *destRect;

    // The back buffer's rows are top first; the window's are bottom first.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is cut by the scissor of the draw framebuffer, so one left on by drawing would crop
    // the picture.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool sameSize =
        dest.right - dest.left == source.right - source.left && dest.bottom - dest.top == source.bottom - source.top;
    // Only the dirty part goes to a window whose own buffer still holds the rest of the picture: copying the
    // whole back buffer is most of what an idle frame costs on a software rasteriser.
    RECT part{};
    // A part can be shown only when each pixel keeps its place: same window, no stretching, no
    // shift between source and destination. DirtyBound comes last and fills part, which is used
    // only when all of this holds.
    const bool inPart = window == window_ && sameSize && source.left == dest.left && source.top == dest.top &&
                        presenter_.ShowsParts() && DirtyBound(static_cast<const RGNDATA*>(dirtyRegion), source, &part);
    // The vertical flip comes from swapping the destination's edges: in a window 480 high, rows
    // 100 to 140 land on 380 down to 340. If the window's buffer is out of date, the whole picture
    // is copied, even where only a part will be shown.
    if (inPart && presenter_.HoldsLastFrame())
        glBlitFramebuffer(part.left, part.top, part.right, part.bottom, part.left, height - part.top, part.right,
                          height - part.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
        glBlitFramebuffer(source.left, source.top, source.right, source.bottom, dest.left, height - dest.top,
                          dest.right, height - dest.bottom, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    // The presenter takes the lower left corner in GL's direction, so rows 100 to 140 of a window
    // 480 high become y 340 and height 40.
    if (inPart)
        presenter_.ShowPart(part.left, height - part.bottom, part.right - part.left, part.bottom - part.top);
    else if (window == window_)
        presenter_.ShowWhole();
    else
        SDL_GL_SwapWindow(window);
    // The context returns to the device's own window, since the GL calls that follow and the next
    // frame expect it there.
    if (window != window_)
        SDL_GL_MakeCurrent(window_, context_);
    BindTargetFramebuffer();
    dirty_ |= kDirtyRaster | kDirtyTransform;
    return D3D_OK;
}

HRESULT GLDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE /*type*/,
                                 IDirect3DSurface9** surface)
{
    if (swapChain != 0 || index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The caller receives a counted reference and has to release it, although the surface is a
    // member of the device.
    backBuffer_.AddRef();
    *surface = &backBuffer_;
    return D3D_OK;
}

// Copies the whole back buffer into argb, one 32-bit value per pixel, top row first and without
// padding. It works while a scene is open and whatever the render target is, as it reads
// backFramebuffer_ directly and then binds the target again.
bool GLDevice9::ReadBackBuffer(std::vector<uint32_t>& argb, int& width, int& height)
{
    if (!backTexture_)
        return false;
    MakeCurrent();
    width = static_cast<int>(parameters_.BackBufferWidth);
    height = static_cast<int>(parameters_.BackBufferHeight);
    argb.assign(static_cast<size_t>(width) * height, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Pack settings stay in the context, so they are set to plain values here; a leftover row
    // length or skip would make GL write past the end of argb.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    // BGRA with the reversed packed type puts alpha in the top byte, giving 0xAARRGGBB regardless
    // of the machine's byte order.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    BindTargetFramebuffer();
    return glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Render targets and colour fill
// ---------------------------------------------------------------------------------------------------------------

GLSurface9* GLDevice9::OwnSurface(IDirect3DSurface9* surface) const
{
    // Null, foreign surfaces and surfaces of another device all come out as null, so callers need
    // a single test before they use GL names from it.
    auto* own = dynamic_cast<GLSurface9*>(surface);
    return own && own->Device() == this ? own : nullptr;
}

bool GLDevice9::DepthHasStencil() const
{
    return parameters_.EnableAutoDepthStencil &&
           DepthStorage(parameters_.AutoDepthStencilFormat) == GL_DEPTH24_STENCIL8;
}

bool GLDevice9::TargetHasDepth() const
{
    if (!depthBuffer_)
        return false;
    // The depth buffer is made in the back buffer's size. A 512 x 512 texture target can share one
    // of 800 x 600, but a 1024 x 512 target is too wide and has no depth.
    return renderTarget_->IsBackBuffer() || (depthWidth_ >= TargetWidth() && depthHeight_ >= TargetHeight());
}

void GLDevice9::BindTargetFramebuffer()
{
    if (renderTarget_->IsBackBuffer()) {
        glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, renderTarget_->TextureName(),
                           static_cast<GLint>(renderTarget_->Level()));
    // The depth buffer goes along when it covers the target, as Direct3D asks of it.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (TargetHasDepth()) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, DepthHasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer_);
    }
}

// Makes a texture level readable and drawable as a framebuffer. The back buffer already has its
// own; other textures borrow the scratch one, which leaves the render target's attachments alone.
// Pair it with EndFramebufferAccess.
void GLDevice9::BindFramebufferOf(GLuint texture, UINT level)
{
    if (texture == backTexture_) {
        glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, static_cast<GLint>(level));
}

void GLDevice9::EndFramebufferAccess()
{
    // The borrowed texture is detached, so the scratch framebuffer does not keep its storage alive
    // after it is deleted. The render target is then bound again, as drawing expects.
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    BindTargetFramebuffer();
}

// Ends a texture's time as render target; call it after renderTarget_ has been changed. When the
// new target is also a texture, BindTargetFramebuffer has already replaced the attachment and only
// the binding is dropped.
void GLDevice9::LeaveTextureTarget(GLTexture9* texture)
{
    if (!texture)
        return;
    if (renderTarget_->IsBackBuffer()) {
        // Let go of the texture, so that deleting it frees it at once.
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        BindTargetFramebuffer();
    }
    texture->DropBinding();
}

// Switches drawing to another surface of this device. A target GL cannot draw into is undone
// completely: the previous target is bound again and the viewport stays.
HRESULT GLDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    GLSurface9* target = OwnSurface(surface);
    if (index != 0 || !target || !(target->Usage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    if (target != renderTarget_) {
        GLSurface9* previous = renderTarget_;
        renderTarget_ = target;
        BindTargetFramebuffer();
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            DebugLog("Render target %ux%u (format %u) cannot be drawn into: framebuffer status 0x%x\n",
                     target->Width(), target->Height(), target->Format().format, status);
            renderTarget_ = previous;
            BindTargetFramebuffer();
            return D3DERR_INVALIDCALL;
        }
        // The new texture is held before the old one is let go. Both surfaces may be levels of the
        // same texture, whose binding count would otherwise drop before it rises.
        if (target->Texture())
            target->Texture()->HoldBinding();
        LeaveTextureTarget(previous->Texture());
    }
    // The viewport goes back to the full target even when the same surface is set again.
    viewport_ = D3DVIEWPORT9{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    dirty_ |= kDirtyRaster | kDirtyTransform;
    return D3D_OK;
}

HRESULT GLDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    if (index != 0)
        return D3DERR_NOTFOUND;
    renderTarget_->AddRef();
    *surface = renderTarget_;
    return D3D_OK;
}

// Fills a rectangle of a default-pool render target without making it the current one. As in
// Clear, arguments are checked first and a lost device then reports success without drawing.
HRESULT GLDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour)
{
    GLSurface9* target = OwnSurface(surface);
    if (!target || target->Pool() != D3DPOOL_DEFAULT || !(target->Usage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    RECT area;
    if (!RectWithin(rect, target->Width(), target->Height(), &area))
        return D3DERR_INVALIDCALL;
    if (loss_ != Loss::None)
        return D3D_OK;
    MakeCurrent();
    BindFramebufferOf(target->TextureName(), target->Level());
    glEnable(GL_SCISSOR_TEST);
    ScissorTo(area.left, area.top, area.right, area.bottom, target == &backBuffer_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f);
    // The scissor set above limits the clear to the rectangle; without it the entire level would
    // be filled.
    glClear(GL_COLOR_BUFFER_BIT);
    EndFramebufferAccess();
    dirty_ |= kDirtyRaster | kDirtyTransform;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Pixel transfers
// ---------------------------------------------------------------------------------------------------------------

void GLDevice9::UploadLevel(GLuint texture, UINT level, const GLFormat& format, const GLPixelLevel& pixels,
                            const RECT& rect)
{
    MakeCurrent();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The memory holds the full level, so GL is told its row length and how much to skip. For a
    // level 64 wide and a rectangle at (8,4), reading starts 4 * 64 + 8 = 264 pixels in.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pixels.width));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect.left);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, rect.top);
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, format.layout, format.type, pixels.pixels.data());
    // These settings outlive the call, so they return to zero to keep the next upload from reading
    // at a wrong offset.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    dirtyStages_ |= 1;
}

// The reverse of UploadLevel: reads a rectangle back into the same place in the level's memory and
// leaves the pixels around it alone. GL 3.3 has no call that reads part of a texture, so the level
// is attached to a framebuffer and read from there.
void GLDevice9::DownloadLevel(GLuint texture, UINT level, const GLFormat& format, GLPixelLevel& pixels,
                              const RECT& rect)
{
    MakeCurrent();
    BindFramebufferOf(texture, level);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pixels.width));
    glPixelStorei(GL_PACK_SKIP_PIXELS, rect.left);
    glPixelStorei(GL_PACK_SKIP_ROWS, rect.top);
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, format.layout, format.type,
                 pixels.pixels.data());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    EndFramebufferAccess();
}
