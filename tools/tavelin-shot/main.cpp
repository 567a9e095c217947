// tavelin-shot: renders one view state of Tavelin to a PNG with a transparent background.

#include "CardShot.h"
#include "ShotOptions.h"
#include "ShotRenderer.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Read the arguments before Qt sees them: it would take "--style" for itself.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Rendering needs fonts but no screen; the card is drawn from its own widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);

    QString error;
    const std::optional<Tavelin::ShotOptions> options = Tavelin::ShotOptions::parse(arguments, &error);
    if (!options) {
        err << "tavelin-shot: " << error << '\n' << Tavelin::ShotOptions::usage();
        return 2;
    }
    QImage image;
    if (options->view == Tavelin::ShotOptions::View::Card) {
        image = Tavelin::CardShot::render(*options, &error);
        if (image.isNull()) {
            err << "tavelin-shot: " << error << '\n';
            return 2;
        }
    } else {
        image = Tavelin::ShotRenderer::render(*options);
        if (image.isNull()) {
            err << "tavelin-shot: the view has no area at this size\n";
            return 1;
        }
    }
    if (!image.save(options->out, "PNG")) {
        err << "tavelin-shot: cannot write " << options->out << '\n';
        return 1;
    }
    return 0;
}
