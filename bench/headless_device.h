// A hidden 1024 x 768 window with a windowed device on it in the program's 2D states (alpha from the texture
// times the vertex colour, alpha blending), for the drawing benchmarks.
#pragma once
#include <SDL.h>
#include <stdlib.h>

#include "platform/d3d9/d3d9_gl.h"
#include "platform/window/window.h"

struct HeadlessDevice
{
    SDL_Window* window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr; // null when no device could be made

    HeadlessDevice()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        PrepareDeviceWindowAttributes();
        window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (!window || !d3d ||
            FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, HandleFromWindow(window),
                                     D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &device))) {
            device = nullptr;
            return;
        }
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }

    ~HeadlessDevice()
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            SDL_DestroyWindow(window);
    }

    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;
};
