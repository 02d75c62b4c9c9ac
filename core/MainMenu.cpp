/*
 * Holds the menu bar as one static tree, built on the first call and returned by reference on
 * every later one.
 */
#include "core/MainMenu.h"

const std::vector<MainMenuItem>& MainMenuItems()
{
    // Each entry gives name, caption, separatorBefore and sub-items, with hidden last when set:
    // mnListDetenu, for one, gets a separator above it in Fichier, and mnBC_G_R alone is hidden,
    // kept in the tree but never shown in Gestion.
    static const std::vector<MainMenuItem> menu{
        {"mnFichier", "&Fichier", false, {
            {"mnConnexion", "Connexion", false, {}},
            {"mnListDetenu", "Détenus", true, {}},
            {"mnQuart", "Quartiers", false, {}},
            {"mnListArt", "&Articles", true, {}},
            {"mnFamille", "Familles Articles", false, {}},
            {"mnFournisseur", "&Fournisseurs", true, {}},
            {"mnListWilayas", "Wilayas", false, {}},
            {"Configurationdelimprimante1", "&Configuration de l'imprimante", true, {}},
            {"mnClose", "&Quitter", true, {}},
        }},
        {"mnGestion", "Gestion", false, {
            {"mnCantine", "Cantine", false, {}},
            {"mnSitClient", "Situation  Détenu", true, {}},
            {"mnBC_G", "Listing des B.C - Global", true, {}},
            {"mnBC_Comp_G", "Listing des B.C Complémentaires - Global", true, {}},
            {"mnBC_G_R", "Listing des B.R - Global", false, {}, true},
        }},
        {"mnOutils", "Outils", false, {
            {"mnParam", "&Paramètres", false, {}},
            {"mnChangeYear", "Changer &Exercice", true, {}},
            {"mnSaveRestore", "S&auvegarder", true, {}},
            {"Restaurer1", "Restaurer", false, {}},
            {"mnSQL", "SQL", true, {}},
            {"mnConnection", "Connexion", false, {}},
            {"mnChangePassWord", "Changement du mot de passe", true, {}},
            {"mnUsers", "Gestion des utilisateurs", false, {}},
            {"mnSuperPW", "Mot de passe Superviseur", false, {}},
            {"Activerlesindex1", "Activer les index", true, {}},
        }},
        {"mnAPropos", "A propos ...", false, {}},
    };
    // A reference into the static stays valid for the program's life, so callers may keep pointers
    // to its items.
    return menu;
}
