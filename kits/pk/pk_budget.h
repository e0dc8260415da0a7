// Work bounds for the engine's steps that may run away on shapes from outside: a progress
// indicator whose user break trips once its steps are spent, and the bound of the engine's
// topology check, proportional to the shape.
#pragma once

#include <Message_ProgressIndicator.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>

namespace pk {

// Breaks the engine's work once its budget of steps is spent: every poll of the user break
// spends one, and work the kernel counts itself spends what it counts.
class WorkBudget : public Message_ProgressIndicator {
public:
    explicit WorkBudget(size_t steps) : left_(steps) {}
    Standard_Boolean UserBreak() override { return !Spend(1); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
    // False, and nothing left, when n steps take the last one.
    bool Spend(size_t n)
    {
        if (n >= left_) {
            left_ = 0;
            return false;
        }
        left_ -= n;
        return true;
    }
    bool Spent() const { return left_ == 0; }

private:
    size_t left_;
};

// Whether the engine's topology check of the shape stays within work proportional to its size:
// it intersects every pair of edges of a wire, so a wire of a great many edges takes it beyond.
bool CheckWithinBounds(const TopoDS_Shape& shape);

}  // namespace pk
