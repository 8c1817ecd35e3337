/*
 * Answers the program's prompts from queues the test fills and records every request. When a queue
 * is empty it falls back to a default: a message box uses the request's default answer, else Ok
 * for an Ok-only box and Cancel otherwise. A yes/no box with a "no more" choice gives a default
 * NoMoreAnswer, file and folder dialogs give empty results, and text input gives its default text.
 * allAnswersUsed tells whether every queue has been emptied.
 */
#include "ScriptedPrompts.h"

namespace velmor {

namespace {

// Moves out the front element and removes it; an empty queue gives nullopt.
template <typename T> std::optional<T> take(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

PromptAnswer defaultFor(const PromptRequest& r) {
    if (r.defaultAnswer) return *r.defaultAnswer;
    return r.buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
}

} // namespace

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Kind::Box || a.kind == Asked::Kind::NoMore || a.kind == Asked::Kind::Text)
            out << a.request.text;
    return out;
}

bool ScriptedPrompts::allAnswersUsed() const {
    return answers_.empty() && noMore_.empty() && files_.empty() && folders_.empty() && textAnswers_.empty();
}

PromptAnswer ScriptedPrompts::ask(const PromptRequest& request) {
    asked_.push_back({Asked::Kind::Box, request, {}, {}});
    return take(answers_).value_or(defaultFor(request));
}

NoMoreAnswer ScriptedPrompts::askYesNoWithNoMore(const QString& caption, const QString& text) {
    PromptRequest r{caption, text, PromptIcon::Question, PromptButtons::YesNo, std::nullopt, std::nullopt};
    asked_.push_back({Asked::Kind::NoMore, r, {}, {}});
    return take(noMore_).value_or(NoMoreAnswer{});
}

// Open and save dialogs share one queue; a scripted filterIndex below 0 leaves the request's
// filter as it was.
QStringList ScriptedPrompts::openFiles(FileDialogRequest& request) {
    asked_.push_back({Asked::Kind::OpenFiles, {}, request, {}});
    auto a = take(files_);
    if (!a) return {};
    if (a->filterIndex >= 0) request.filterIndex = a->filterIndex;
    return a->files;
}

QString ScriptedPrompts::saveFile(FileDialogRequest& request) {
    asked_.push_back({Asked::Kind::SaveFile, {}, request, {}});
    auto a = take(files_);
    // An answer with no files counts as a cancel, and it is still taken from the queue.
    if (!a || a->files.isEmpty()) return {};
    if (a->filterIndex >= 0) request.filterIndex = a->filterIndex;
    return a->files.front();
}

QString ScriptedPrompts::chooseFolder(const QString& prompt, const QString& start) {
    FileDialogRequest r;
    r.caption = prompt;
    r.folder = start;
    asked_.push_back({Asked::Kind::Folder, {}, r, {}});
    return take(folders_).value_or(QString());
}

QString ScriptedPrompts::inputText(const QString& caption, const QString& prompt, const QString& defaultText) {
    PromptRequest r{caption, prompt, PromptIcon::Question, PromptButtons::OkCancel, std::nullopt, std::nullopt};
    asked_.push_back({Asked::Kind::Text, r, {}, defaultText});
    return take(textAnswers_).value_or(defaultText);
}

} // namespace velmor
