// Where the model client puts its four 3D views for each view layout (0-14; any other value is
// layout 0).
#pragma once

struct AppViewCell {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool shown = false;  // a view not shown keeps its old rectangle
};

// The cells of views 0-3 in a client of width w and height h.
void AppArrangeViews(int layout, int w, int h, AppViewCell cells[4]);
