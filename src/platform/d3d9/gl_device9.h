// The Direct3D-9-shaped device on OpenGL fixed function (see platform/d3d9/d3d9_gl.h for its behaviour).
//
// States are kept as Direct3D values and turned into GL state at the next draw (dirty groups), so setting a state
// costs nothing until something is drawn with it. gl_device9.cpp holds creation, loss, reset, the frame and render
// targets; gl_device9_states.cpp the resources and the kept states; gl_device9_draw.cpp their translation to GL and
// the draws.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/gl_buffers9.h"
#include "platform/d3d9/gl_texture9.h"
#include "platform/d3d9/gl_window_present.h"

struct SDL_Window;
using SDL_GLContext = void*;

// Where a flexible vertex format puts its parts (byte offsets; -1: absent).
struct GLVertexLayout
{
    UINT size = 0;
    bool preTransformed = false;
    GLint positionCount = 0;
    int normal = -1;
    int diffuse = -1;
    UINT texCount = 0;
    UINT texOffset[D3D_TEXTURE_STAGES] = {};
    GLint texSize[D3D_TEXTURE_STAGES] = {};
};

// The layout of a flexible vertex format; false for formats without a position.
bool DescribeVertex(DWORD fvf, GLVertexLayout* layout);

class GLDevice9 final : public GLCounted<IDirect3DDevice9>
{
public:
    // Makes the GL context on window and the back buffer; *parameters gets the chosen size and format.
    static HRESULT Create(SDL_Window* window, DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                          GLDevice9** device);

    // ---- IDirect3DDevice9
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* sharedHandle) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;

    // ---- for the platform's own functions and the resources
    void ForceLoss();
    void SetBackBufferClip(const RECT* rect);
    bool ReadBackBuffer(std::vector<uint32_t>& argb, int& width, int& height);
    // Makes the device's GL context current on this thread when it is not.
    void MakeCurrent();
    void DefaultPoolResourceMade() { ++liveDefaultPoolResources_; }
    void DefaultPoolResourceGone() { --liveDefaultPoolResources_; }
    GLint MaxTextureSize() const { return maxTextureSize_; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return parameters_; }
    GLuint BackBufferTexture() const { return backTexture_; }
    const GLFormat& BackBufferFormat() const { return *backFormat_; }
    // Copies pixels between a level's CPU copy and its GL texture (rect within the level).
    void UploadLevel(GLuint texture, UINT level, const GLFormat& format, const GLPixelLevel& pixels,
                     const RECT& rect);
    void DownloadLevel(GLuint texture, UINT level, const GLFormat& format, GLPixelLevel& pixels, const RECT& rect);

private:
    enum class Loss { None, Lost, NotReset };
    enum DirtyGroup : uint32_t {
        kDirtyRaster = 0x1,     // culling, fill, blending, alpha test, depth, colour mask
        kDirtyLighting = 0x2,   // lighting, material, colour sources
        kDirtyTransform = 0x4,  // matrices, viewport and scissor (they depend on pre-transformed drawing)
    };
    static constexpr uint32_t kAllStages = (1u << D3D_TEXTURE_STAGES) - 1;

    GLDevice9(SDL_Window* window, SDL_GLContext context);
    ~GLDevice9() override;

    // ---- creation and reset (gl_device9.cpp)
    HRESULT CompleteParameters(D3DPRESENT_PARAMETERS* parameters) const;
    HRESULT MakeBackBuffer(const D3DPRESENT_PARAMETERS& parameters);
    void FreeBackBuffer();
    void ApplyDisplayMode(const D3DPRESENT_PARAMETERS& parameters);
    void SetDefaultStates();
    void UnbindAll();
    void BindTargetFramebuffer();
    // Binds the framebuffer that draws into a texture level (the back buffer's own, or the scratch one).
    void BindFramebufferOf(GLuint texture, UINT level);
    // Unbinds the scratch framebuffer's texture (a texture attached anywhere lives on in GL) and rebinds the target.
    void EndFramebufferAccess();
    // The device's hold on a render-target texture that is no longer the target goes.
    void LeaveTextureTarget(GLTexture9* texture);
    GLSurface9* OwnSurface(IDirect3DSurface9* surface) const;
    UINT TargetWidth() const { return renderTarget_->Width(); }
    UINT TargetHeight() const { return renderTarget_->Height(); }
    bool TargetHasDepth() const;
    bool DepthHasStencil() const;

    // ---- translation to GL and draws (gl_device9_draw.cpp)
    void InitialiseGLState();
    void ApplyStates(bool preTransformed);
    void ApplyRaster();
    void ApplyLighting(bool preTransformed);
    void ApplyTransform(bool preTransformed);
    void ApplyStage(DWORD stage, DWORD activeStages);
    void ApplySampler(DWORD sampler);
    void SetScissorToViewport();
    // Scissors GL to the area, within the back-buffer clip when the area is the back buffer's; false when
    // nothing of it is left.
    bool ScissorTo(LONG left, LONG top, LONG right, LONG bottom, bool backBuffer);
    // The checks every draw makes; D3D_OK with *vertexCount 0 when there is nothing to draw.
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, GLVertexLayout* layout, UINT* vertexCount) const;
    bool VertexInStream(int64_t vertex, const GLVertexLayout& layout) const;
    void SetUpVertexArrays(const uint8_t* firstVertex, UINT vertexCount, const GLVertexLayout& layout,
                           D3DPRIMITIVETYPE type, bool extendLastLine);

    SDL_Window* window_;
    SDL_GLContext context_;
    GLWindowPresenter presenter_;
    Loss loss_ = Loss::None;
    bool inScene_ = false;
    int liveDefaultPoolResources_ = 0;
    D3DPRESENT_PARAMETERS parameters_{};
    GLint maxTextureSize_ = 0;
    GLint maxTextureUnits_ = 0;

    // The back buffer and the framebuffers.
    const GLFormat* backFormat_ = nullptr;
    GLuint backTexture_ = 0;
    GLuint depthBuffer_ = 0;
    UINT depthWidth_ = 0;
    UINT depthHeight_ = 0;
    GLuint backFramebuffer_ = 0;
    GLuint targetFramebuffer_ = 0;  // render-target textures
    GLuint scratchFramebuffer_ = 0; // read-backs and colour fills of other surfaces
    GLSurface9 backBuffer_;
    GLSurface9* renderTarget_ = nullptr;
    bool backBufferClipped_ = false;
    RECT backBufferClip_{};
    GLuint whiteTexture_ = 0; // keeps a unit without a texture running its combiner
    GLuint samplers_[D3D_TEXTURE_STAGES] = {};

    // Direct3D's states.
    DWORD renderStates_[D3DRS_STATE_COUNT] = {};
    DWORD stageStates_[D3D_TEXTURE_STAGES][D3DTSS_STATE_COUNT] = {};
    DWORD samplerStates_[D3D_TEXTURE_STAGES][D3DSAMP_STATE_COUNT] = {};
    GLTexture9* textures_[D3D_TEXTURE_STAGES] = {};
    D3DMATRIX world_{};
    D3DMATRIX view_{};
    D3DMATRIX projection_{};
    D3DMATRIX textureMatrices_[D3D_TEXTURE_STAGES] = {};
    D3DMATERIAL9 material_{};
    D3DVIEWPORT9 viewport_{};
    DWORD fvf_ = 0;
    GLVertexBuffer9* stream_ = nullptr;
    UINT streamOffset_ = 0;
    UINT streamStride_ = 0;
    GLIndexBuffer9* indices_ = nullptr;

    // What GL holds already.
    uint32_t dirty_ = ~0u;
    uint32_t dirtyStages_ = kAllStages;
    uint32_t dirtySamplers_ = kAllStages;
    int appliedMode_ = -1; // 1 pre-transformed, 0 transformed, -1 not yet
    DWORD activeStages_ = 0;     // stages before the first disabled one
    DWORD coordinateUnits_ = 0;  // units whose texture coordinate arrays may be on
    std::vector<float> positions_;  // pre-transformed positions made homogeneous for GL
    std::vector<uint32_t> indexScratch_; // indices of an indexed draw, counted from its lowest vertex
};
