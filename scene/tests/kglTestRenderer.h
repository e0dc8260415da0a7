// A renderer for tests: answers its id to message 7, accepts or refuses the start message and
// logs every message with its arguments.
#pragma once

#include <vector>

#include "scene/kglRenderer.h"

class kglTestRenderer final : public kglRenderer {
public:
    struct Message {
        uint32_t code;
        intptr_t a, b;
    };
    explicit kglTestRenderer(int id, int startAnswer = 1) : id(id), startAnswer(startAnswer) {}

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override {
        log.push_back({message, a, b});
        if (message == RENDERER_MSG_ID) return id;
        if (message == RENDERER_MSG_START) return startAnswer;
        return 0;
    }
    // The messages other than the id question.
    std::vector<Message> Received() const {
        std::vector<Message> out;
        for (const Message& m : log)
            if (m.code != RENDERER_MSG_ID) out.push_back(m);
        return out;
    }

    int id;
    int startAnswer;
    std::vector<Message> log;
};
