#pragma once
// Answers the questions of the file and folder pickers or of the text input box while it lives,
// so that no test opens a real dialog: each question is kept in `asked` and `answer` gives the
// operator's reply (empty or nothing: the dialog cancelled).

#include "core/FileDialogs.h"
#include "core/global.h"

#include <functional>
#include <utility>
#include <vector>

template <typename Question, typename Reply, void (*Install)(std::function<Reply(const Question&)>)>
class Answers
{
public:
    explicit Answers(std::function<Reply(const Question&)> answer)
    {
        Install([this, answer = std::move(answer)](const Question& question) {
            asked.push_back(question);
            return answer(question);
        });
    }
    ~Answers() { Install({}); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    std::vector<Question> asked;
};

using FileDialogAnswers = Answers<FileDialogRequest, QString, SetFileDialogResponder>;
using TextInputAnswers = Answers<TextQuestion, std::optional<QString>, SetTextInputResponder>;
