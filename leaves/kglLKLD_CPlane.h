// The construction plane's data: a rectangle of a width and a height centred on its leaf's
// origin in the leaf's xy plane.
#pragma once

class kglLKLD_CPlane {
public:
    kglLKLD_CPlane() { Init(); }
    virtual ~kglLKLD_CPlane() = default;

    // 10 by 10.
    virtual void Init();
    // Init, then the other's width and height; 1.
    virtual int Copy(const kglLKLD_CPlane& other);
    virtual kglLKLD_CPlane& operator=(const kglLKLD_CPlane& other);

    double width;
    double height;
};
